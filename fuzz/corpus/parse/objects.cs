new ScriptObject([Name] : Template, 1, 2) { a = 1; new SimSet(); };
datablock D(N : P) { f[1, 2] = 3; };
