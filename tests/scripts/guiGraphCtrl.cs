// The graph control from script: datums and the sample window, invalid plot
// ids and samples, graph type names, matchScale of one to six plots, and an auto plot's
// variable set to 0.
function onExit() {}

new GuiGraphCtrl(Graph);
echo("-- datums");
for (%i = 1; %i <= 201; %i++) Graph.addDatum(0, %i);
echo("  newest ", Graph.getDatum(0, 0), ", oldest held ", Graph.getDatum(0, 199));
echo("  sample 200: ", Graph.getDatum(0, 200));
echo("  sample -1: ", Graph.getDatum(0, -1));
echo("  plot 1 sample 0: ", Graph.getDatum(1, 0));
Graph.addDatum(6, 1);
Graph.addDatum(-1, 1);
echo("  plot 6: ", Graph.getDatum(6, 0));
Graph.addDatum(2, "nan");
echo("  nan counts as ", Graph.getDatum(2, 0));

echo("-- types and scales");
Graph.setGraphType(0, "bar");
Graph.setGraphType(0, "Line");
Graph.setGraphType(7, "Bar");
Graph.addDatum(3, 3);
Graph.addDatum(4, 7);
Graph.matchScale(3, 4);
Graph.matchScale(3, 6);
// One to six plots; a seventh id is refused by the argument count.
Graph.matchScale(3);
Graph.matchScale(0, 1, 2, 3, 4, 5);
Graph.matchScale(0, 1, 2, 3, 4, 5, 6);
Graph.matchScale(0, 1, 2, 3, 4, 5, 0);
Graph.removeAutoPlot(9);

echo("-- auto plot");
$Frames = 12;
Graph.addAutoPlot(5, "$Frames", 1000);
echo("  variable reset: ", $Frames);
Graph.addAutoPlot(-2, "$Frames", 1000);
Graph.delete();
quit();
