"""What the frame benches beside LÖVE 11.4 share: an Xvfb server of their
own and the main loop LÖVE runs.

LÖVE 11.4's default love.run sleeps 1 ms at the end of every frame;
skidlark's loop with a window does not, so each bench gives LÖVE the same
loop without that sleep (LOVE_RUN, put at the top of its main.lua).
"""
import os
import subprocess
import sys

LOVE_RUN = """
-- LÖVE 11.4's own love.run without the 1 ms sleep after each frame.
function love.run()
  if love.load then love.load(love.arg.parseGameArguments(arg), arg) end
  if love.timer then love.timer.step() end
  local dt = 0
  return function()
    if love.event then
      love.event.pump()
      for name, a, b, c, d, e, f in love.event.poll() do
        if name == "quit" then
          if not love.quit or not love.quit() then return a or 0 end
        end
        love.handlers[name](a, b, c, d, e, f)
      end
    end
    if love.timer then dt = love.timer.step() end
    if love.update then love.update(dt) end
    if love.graphics and love.graphics.isActive() then
      love.graphics.origin()
      love.graphics.clear(love.graphics.getBackgroundColor())
      if love.draw then love.draw() end
      love.graphics.present()
    end
  end
end
"""


def start_xvfb(who, screen="1024x768x24"):
    """An Xvfb server of our own; returns (process, display)."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0", screen],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number.isdigit():
        server.kill()
        sys.exit("%s: Xvfb gave no display" % who)
    return server, ":" + number


def load_average():
    """The one-minute load average, for the figures' record."""
    try:
        return os.getloadavg()[0]
    except OSError:
        return float("nan")
