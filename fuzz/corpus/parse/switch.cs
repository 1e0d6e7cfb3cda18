switch$ (%s) { case "a" or "b": x(); default: y(); }
for (;;) { switch (%a) { case 1: break; } }
