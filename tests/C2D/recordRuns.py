"""What the record-file tests share: the fixture writer loaded from its file,
the real program run on a work folder's main.cs, saved files compared byte for
byte with the writer's, and the failures reported. Nothing here knows a file
format: that stays with each writer."""

import os
import runpy
import subprocess
import sys
import types


def load_writer(fixtures, file_name, run_name):
    """The writer's functions, loaded from its file (its name has a dash)."""
    return types.SimpleNamespace(**runpy.run_path(os.path.join(fixtures, file_name), run_name=run_name))


def canvas_script(title):
    """Script that opens a 640 x 480 canvas: image maps build their pages on its GL context."""
    return ('$pref::Video::windowedRes = "640 480 32";\n'
            '$pref::Video::displayDevice = "OpenGL";\n'
            'function resetCanvas() {}\n'
            'createCanvas("%s");\n' % title)


def make_folders(work, folders):
    for folder in folders:
        os.makedirs(os.path.join(work, folder))


def write_files(folder, files):
    """files: name -> bytes."""
    for name, data in files.items():
        open(os.path.join(folder, name), "wb").write(data)


def run_skidlark(skidlark, work, video, failures, verbose_variable=None):
    """Runs skidlark on work/main.cs in batch mode, its home in work/home,
    SDL on the video driver given; returns the log. A non-zero exit is a
    failure; the log is printed when verbose_variable is set."""
    home = os.path.join(work, "home")
    env = dict(os.environ, SDL_VIDEODRIVER=video, CORVEX_BATCH="1", HOME=home, XDG_DATA_HOME=home)
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    proc = subprocess.run([skidlark, "main.cs"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    log = proc.stdout.decode(errors="replace")
    if verbose_variable and os.environ.get(verbose_variable):
        print(log)
    if proc.returncode != 0:
        failures.append("skidlark exited with %d" % proc.returncode)
    return log


def compare_saved(failures, name, out_path, expected, expected_name=None):
    """A failure when nothing was saved at out_path or it differs from
    expected, with the first byte that differs; false when nothing was saved."""
    if not os.path.exists(out_path):
        failures.append("%s: nothing saved" % name)
        return False
    saved = open(out_path, "rb").read()
    if saved != expected:
        at = next((i for i in range(min(len(saved), len(expected))) if saved[i] != expected[i]),
                  min(len(saved), len(expected)))
        against = " from %s" % expected_name if expected_name else ""
        failures.append("%s: saved file differs%s at byte %d (%d vs %d bytes)" % (name, against, at, len(saved),
                                                                                 len(expected)))
    return True


def check_with_reader(failures, writer, name, path, quiet=False):
    """The writer's reader must accept the saved file; quiet hides what it prints."""
    try:
        if quiet:
            with open(os.devnull, "w") as hidden:
                stdout, sys.stdout = sys.stdout, hidden
                try:
                    writer.check(path)
                finally:
                    sys.stdout = stdout
        else:
            writer.check(path)
    except (AssertionError, ValueError) as error:
        failures.append("%s: reader refuses the saved file: %s" % (name, error))


def expect_in_log(failures, log, wanted):
    for line in wanted:
        if line not in log:
            failures.append("missing from the log: %r" % line)


def expect_not_in_log(failures, log, unwanted):
    for text in unwanted:
        if text in log:
            failures.append("unexpected in the log: %r" % text)


def expect_refused_scenes(failures, log, names):
    """Each damaged scene file's load gave false and an empty scene."""
    for name in sorted(names):
        if "-- damaged %s load 0 count 0" % name not in log:
            failures.append("%s: not refused with an empty scene" % name)


def finish(failures, log):
    """The log when anything failed, then the failures; the exit code."""
    if failures:
        print(log)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0
