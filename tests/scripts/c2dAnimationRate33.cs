// needs-display
// Animated sprites at 33 ms a frame: the transcript equals the other rate's.
$timeAdvance = 33;
exec("files/animation/rate.cs");
