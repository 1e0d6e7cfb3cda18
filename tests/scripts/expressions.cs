// Operators of every family and the conversions between texts and numbers.
function onExit() {}
function getNeg() { return "-1"; }

echo("-- arithmetic");
echo(1 + 2, " ", 7 - 10, " ", 6 * 7, " ", 7 / 2, " ", 1 / 3, " ", -(4));
echo(17 % 5, " ", -7 % 3, " ", 5 % 0, " ", 2 + 3 * 4, " ", (2 + 3) * 4);
echo(1 / 0, " ", 0.5 + 0.25, " ", 1e3, " ", 1.5e-3, " ", 0x1F + 1);

echo("-- bits");
echo(12 & 10, " ", 12 | 3, " ", 12 ^ 10, " ", 1 << 10, " ", 1024 >> 3, " ", -16 >> 2, " ", ~0);

echo("-- comparisons and logic");
echo(1 < 2, 2 < 1, 2 <= 2, 3 >= 4, 5 == 5.0, 5 != 5, !0, !7);
// && and || give the deciding operand.
echo(1 && 0, 1 && 2, 0 || 0, 0 || 3, !(1 && 1));
echo("abc" $= "abc", "abc" $= "ABC", "a" !$= "b", "" $= 0);

echo("-- conditional");
echo(1 ? "yes" : "no", " ", 0 ? "yes" : "no", " ", (2 > 1) ? 10 + 1 : 20);

echo("-- concatenation");
echo("a" @ "b", "|", "a" SPC "b", "|", "a" TAB "b", "|", "a" NL "b");
echo("sum " @ 1 + 2, " ", "x" @ 1 @ 2);

echo("-- assignment operators");
%v = 10; %v += 5; echo(%v);
%v -= 3; echo(%v);
%v *= 2; echo(%v);
%v /= 4; echo(%v);
%v = 17; %v %= 5; echo(%v);
%v = 12; %v &= 10; echo(%v);
%v |= 1; echo(%v);
%v ^= 3; echo(%v);
%v <<= 2; echo(%v);
%v >>= 1; echo(%v);
%v = 5; %v++; echo(%v);
%v--; %v--; echo(%v);

echo("-- text to number");
%a = "12abc"; %b = "abc"; %c = ""; %d = " 7"; %e = "3.5"; %f = "-1";
echo(%a + 1, " ", %b + 1, " ", %c + 1, " ", %d * 2, " ", %e * 2, " ", %f % 10, " ", getNeg() % 10);
echo("2" $= "2.0", " ", "2" == "2.0", " ", %e == 3.5);

echo("-- number to text");
$n = 3; echo($n / 2, " ", $n * 1.0, " ", 1234567 * 10, " ", 0.1 + 0.2, " ", 7, " ", 2.50);

echo("-- escapes");
echo("tab[\t] quote[\"] apos[\'] backslash[\\] hex[\x41]");

echo("-- globals and locals");
$Test::value = "global";
%local = "local";
echo($Test::value, " ", %local, " [", $Test::missing, "] [", %missing, "]");
$arr[1, 2] = "two-d";
echo($arr[1, 2], " ", $arr1_2);
$arr["key"] = "keyed";
echo($arrkey);

quit();
