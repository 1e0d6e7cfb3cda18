// needs-display
// Animated sprites at 8 ms a frame: the transcript equals the other rate's.
$timeAdvance = 8;
exec("files/animation/rate.cs");
