function f(%a) { return %a @ "x"; }
foo(1, 2);
