// The event manager: events registered and posted, subscribers called in
// order, a subscriber that declines, one that deletes itself during a post.
function onExit() {}

function Fan::onGoal(%this, %data) { echo("  ", %this.getName(), " cheers ", %data); }
function Fan::shout(%this, %data) { echo("  ", %this.getName(), " shouts ", %data); return %this.answer; }

%em = new EventManager(Stadium) { queue = "StadiumQueue"; };
echo(isQueueRegistered("StadiumQueue"), " ", %em.queue);
new ScriptObject(Ann) { class = "Fan"; };
new ScriptObject(Ben) { class = "Fan"; answer = 1; };
new ScriptObject(Cat) { class = "Fan"; };

echo("-- registering");
echo(%em.registerEvent("Goal"), %em.registerEvent("Whistle"), %em.registerEvent("Foul"));
echo(%em.registerEvent("goal"), " (same name)");
echo(%em.isRegisteredEvent("Goal"), %em.isRegisteredEvent("GOAL"), %em.isRegisteredEvent("Corner"), %em.isRegisteredEvent("Corner"));
%em.dumpEvents();

echo("-- subscribing and posting");
echo(%em.subscribe(Ann, "Goal"), %em.subscribe(Ben, "Goal", "shout"), %em.subscribe(Cat, "Goal"));
echo(%em.subscribe(Ann, "Corner"), " ", %em.subscribe(NoSuchFan, "Goal"));
echo(%em.postEvent("Goal", "1-0"));
echo(%em.postEvent("goal", "2-0"));
echo(%em.postEvent("Corner", "nobody listens"));
%em.dumpSubscribers();
%em.dumpSubscribers("Corner");

echo("-- a subscriber that declines");
Ben.answer = 0;
echo(%em.postEvent("Goal", "offside"));
Ben.answer = 1;

echo("-- twice subscribed, once removed");
%em.subscribe(Cat, "Goal");
echo(%em.postEvent("Goal", "3-0"));
%em.remove(Cat, "Goal");
echo(%em.postEvent("Goal", "4-0"));

echo("-- a subscriber deleting itself during the post");
function Fan::onWhistle(%this, %data) {
  echo("  ", %this.getName(), " hears ", %data);
  if (%this.leaves) { echo("  ", %this.getName(), " leaves"); %this.delete(); }
}
Ben.leaves = 1;
%em.subscribe(Ann, "Whistle");
%em.subscribe(Ben, "Whistle");
%em.subscribe(Cat, "Whistle");
echo(%em.postEvent("Whistle", "half time"));
echo(isObject(Ben), " ", %em.postEvent("Whistle", "full time"));
echo(%em.postEvent("Goal", "5-0"));
%em.dumpSubscribers("Whistle");

echo("-- the first of an object's subscriptions removed, the last one moving in");
%em.subscribe(Ann, "Foul", "onGoal");
%em.subscribe(Cat, "Foul", "onGoal");
%em.subscribe(Ann, "Foul", "shout");
%em.subscribe(Cat, "Foul", "shout");
%em.remove(Ann, "Foul");
echo(%em.postEvent("Foul", "card"));
%em.remove(Ann, "Foul");
%em.remove(Ann, "Foul");
echo(%em.postEvent("Foul", "penalty"));

echo("-- unregistering");
%em.unregisterEvent("Goal");
%em.dumpEvents();
echo(%em.subscribe(Ann, "Goal"));
%em.queue = "OtherQueue";
echo(isQueueRegistered("StadiumQueue"), isQueueRegistered("OtherQueue"));
%em.dumpEvents();
%em.delete();
echo(isQueueRegistered("OtherQueue"));
Ann.delete();
Cat.delete();
quit();
