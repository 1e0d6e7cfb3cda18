// exec and compile: running other files, reuse of compiled files, and the
// errors for bad or missing scripts.
function onExit() {}

// The steps run from the scheduler: a parse error reported while the root
// script itself runs would end the start-up.
schedule(1, 0, steps);

function steps() {
  echo("-- first exec compiles");
  echo("exec: ", exec("files/lib.cs"));
  echo("libTwice: ", libTwice(21));

  echo("-- an up-to-date compiled file is used");
  echo("exec: ", exec("files/lib.cs"));
  echo("exec from a script: ", exec("files/caller.cs"));

  echo("-- compile");
  echo("compile: ", compile("files/caller.cs"));
  echo("compile bad: ", compile("files/bad.cs"));
  echo("compile missing: ", compile("files/missing.cs"));

  echo("-- bad and missing files");
  echo("exec bad: ", exec("files/bad.cs"), " ran: [", $Bad::ran, "]");
  echo("exec missing: ", exec("files/missing.cs"));
  echo("exec no extension: ", exec("files/lib"));

  echo("-- a compiled file of another version is ignored");
  $Old::value = "from source";
  export("$Old::*", "files/old.cs");
  // Not a compiled file at all: its first four bytes are no version number.
  export("$Old::*", "files/old.cs.dso");
  $Old::value = "";
  echo("exec: ", exec("files/old.cs"), " ", $Old::value);

  echo("-- mission files always run from source");
  echo("exec: ", exec("files/mission.mis"));
  echo("exec: ", exec("files/mission.mis"));

  echo("-- a script newer than its compiled file is compiled again");
  $Gen::value = "old";
  export("$Gen::*", "files/gen.cs");
  exec("files/gen.cs");
  echo("value: ", $Gen::value);
  // File times need to differ: the rewrite happens a little later.
  schedule(50, 0, rewrite);
}

function rewrite() {
  $Gen::value = "new";
  export("$Gen::*", "files/gen.cs");
  $Gen::value = "";
  exec("files/gen.cs");
  echo("value: ", $Gen::value);
  quit();
}
