// Scene objects: fields read back from the body, their set hooks and
// messages, config data blocks, collision materials and saved fields.
function onExit() {}

new BehaviorTemplate(Wobble);
Wobble.addBehaviorField(rate, "", float, "2");
function c2dSceneObject::onAdd(%this) {
  echo("onAdd ", %this.getName(), " behaviours ", %this.getBehaviorCount());
}
function c2dSceneObject::onRemove(%this) { echo("onRemove ", %this.getName()); }

echo("-- fields");
new c2dSceneObject(Box) {
  Position = "3 4";
  Size = "20 10";
  Rotation = 725;
  Layer = 3;
  GraphGroup = 31;
  BlendColor = "0.5 0.25 0.125";
  SrcBlendFactor = "one_minus_dst_alpha";
  DstBlendFactor = "src_alpha_saturate";
  LinkPoints = "0 0 1 1 -1 -1";
  CollisionPolyList = "-1 -1 -1 1 1 1 1 -1";
  _behavior0 = "Wobble\trate\t5";
};
echo(Box.Position, " | ", Box.Size, " | ", Box.Rotation, " | ", Box.Layer, " ", Box.GraphGroup);
echo(Box.BlendColor, " | ", Box.SrcBlendFactor, " | [", Box.DstBlendFactor, "]");
echo(Box.LinkPoints);
Box.LinkPoints = "0.5 0.5 -0.5 -0.5";
echo(Box.LinkPoints);
echo(Box.CollisionPolyList);
echo(Box.Mass, " ", Box.Inertia, " ", Box.Density, " ", Box.CollisionDetectionMode, " ", Box.CollisionResponseMode);
echo(Box.WorldLimitMode, " ", Box.WorldLimitMin, " ", Box.WorldLimitMax, " ", Box.CollisionGroups);

echo("-- hooks that refuse");
Box.Layer = 32;
Box.GraphGroup = -1;
Box.CollisionDetectionMode = "sideways";
Box.CollisionResponseMode = "none";
Box.Density = -1;
Box.Friction = -0.5;
Box.Restitution = 1.5;
Box.Damping = -2;
Box.CollisionPolyScale = "0 1";
Box.CollisionPolyScale = "1.5 1";
Box.CollisionCircleScale = 0;
Box.CollisionPolyList = "-1 -1 1 1 1 -1 -1 1";
echo(Box.CollisionPolyList);
Box.CollisionPolyList = "0 0 1.5 0 1 1";
echo(Box.CollisionPolyList);
Box.BlendColor = "1 1";
Box.WorldLimitMode = "bouncy";
echo(Box.Layer, " ", Box.GraphGroup, " ", Box.CollisionDetectionMode, " ", Box.CollisionResponseMode);
echo(Box.Density, " ", Box.Friction, " ", Box.Restitution, " ", Box.Damping, " ", Box.CollisionPolyScale);
echo(Box.BlendColor, " [", Box.WorldLimitMode, "]");

echo("-- config");
datablock c2dSceneObjectDatablock(KartConfig) { Layer = 3; GraphGroup = 4; Size = "2 3"; topSpeed = "12"; };
new c2dSceneObject(Kart) { Layer = 9; };
Kart.config = KartConfig;
echo(Kart.config, " ", Kart.Layer, " ", Kart.GraphGroup, " ", Kart.Size, " ", Kart.topSpeed);
Kart.config = NoSuchConfig;
echo("[", Kart.config, "]");
KartConfig.delete();
echo("[", Kart.config, "]");

echo("-- material");
datablock c2dCollisionMaterialDatablock(Rubber) { friction = 0.9; restitution = 1.5; automassinertia = false; mass = 4; };
echo(Rubber.friction, " ", Rubber.restitution, " ", Rubber.density, " ", Rubber.immovable);

echo("-- save");
new c2dSceneObject(Saved) { Position = "1 2"; Mass = 9; Layer = 3; };
Saved.save("saved.cs");
%f = new FileObject();
%f.openForRead("saved.cs");
while (!%f.isEOF()) {
  %line = %f.readLine();
  if (strstr(%line, "Mass") >= 0 || strstr(%line, "Layer") >= 0 || strstr(%line, "mount") >= 0 ||
      strstr(%line, "Position") >= 0 || strstr(%line, "scenegraph") >= 0)
    echo(strreplace(%line, "\t", "<tab>"));
}
%f.delete();
Box.delete();
quit();
