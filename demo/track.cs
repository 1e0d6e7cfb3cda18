// The first track's shape, as tools/make-demo-track draws it: a rounded
// square loop around the centre, driven clockwise on screen from the start
// line at the top middle. Track units: x right, y down; rotation 0 heads
// towards -y, 90 towards +x.
$Track::number = 1;
$Track::centreX = 0;
$Track::centreY = 31.5;
$Track::half = 18;
$Track::corner = 8;
$Track::roadHalf = 2.5;
// The colour maps' span in track units.
$Track::span = 193 / 3.56555555555556;
// Pixel (px, py) of the objects map stands at ((px + 0.5) / K - 27, (py + 0.5) / K + 4.5).
$Track::mapScale = 3.56555555555556;
// The map covers x -27 .. -27 + span and y 4.5 .. 4.5 + span; beyond it is
// grass, fenced this far out.
$Track::fence = 12;
$Race::worldLimit = -27 - $Track::fence SPC 4.5 - $Track::fence SPC
                    -27 + $Track::span + $Track::fence SPC 4.5 + $Track::span + $Track::fence;
// A kart passes a waypoint (a checkpoint) within this distance of it: the
// road's half width and its verge, and a little more.
$Race::checkRadius = 4.5;

// The centre line's length: four straights and four quarter circles.
$Track::length = 4 * (2 * ($Track::half - $Track::corner) + 3.14159265 / 2 * $Track::corner);

// The point at distance %s along the centre line from the start line, as
// "x y rotation".
function trackPoint(%s)
{
   %len = $Track::length;
   %s = %s - mFloor(%s / %len) * %len;
   %straight = 2 * ($Track::half - $Track::corner);
   %arc = 3.14159265 / 2 * $Track::corner;
   %in = $Track::half - $Track::corner;
   %cx = $Track::centreX;
   %cy = $Track::centreY;
   // The first half straight, heading +x.
   if (%s < %straight / 2)
      return %cx + %s SPC %cy - $Track::half SPC 90;
   %s -= %straight / 2;
   // Then, for each side: a corner, a straight (the last one half long).
   for (%side = 0; %side < 4; %side++)
   {
      // Corner centres: top right, bottom right, bottom left, top left.
      %sx = (%side == 0 || %side == 1) ? 1 : -1;
      %sy = (%side == 1 || %side == 2) ? 1 : -1;
      if (%s < %arc)
      {
         %phi = (-90 + 90 * %side) + %s / %arc * 90;
         %r = mDegToRad(%phi);
         return %cx + %sx * %in + mCos(%r) * $Track::corner SPC
                %cy + %sy * %in + mSin(%r) * $Track::corner SPC %phi + 180;
      }
      %s -= %arc;
      %rot = 180 + 90 * %side;
      %l = %side == 3 ? %straight / 2 : %straight;
      if (%s < %l || %side == 3)
      {
         // Straights after corners 0-3: right side down, bottom leftwards,
         // left side up, top rightwards to the line.
         if (%side == 0)
            return %cx + $Track::half SPC %cy - %in + %s SPC 180;
         if (%side == 1)
            return %cx + %in - %s SPC %cy + $Track::half SPC 270;
         if (%side == 2)
            return %cx - $Track::half SPC %cy + %in - %s SPC 0;
         return %cx - %in + %s SPC %cy - $Track::half SPC 90;
      }
      %s -= %l;
   }
   return %cx SPC %cy - $Track::half SPC 90;
}
