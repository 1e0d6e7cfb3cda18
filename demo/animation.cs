// The first screen's turning kart wheel: an animated sprite cycling through
// the frame sheet that tools/make-demo-animation makes, in a small scene
// window of its own beside the panel.
datablock c2dImageMapDatablock(WheelSpinImageMap)
{
   imageName = "images/wheelSpin";
   imageMode = CELL;
   cellWidth = 64;
   cellHeight = 64;
};

datablock c2dAnimationDatablock(WheelSpinAnimation)
{
   imageMap = WheelSpinImageMap;
   animationTime = 0.4;
};

new c2dSceneGraph(WheelScene);

new c2dSceneWindow(MainScreenWheel)
{
   profile = "SkidlarkViewProfile";
   horizSizing = "left";
   vertSizing = "center";
   position = "630 252";
   extent = "96 96";
};
MainScreenWheel.setSceneGraph(WheelScene);
MainScreenWheel.setCurrentCameraArea("-1 -1 1 1");
MainScreen.add(MainScreenWheel);

new c2dAnimatedSprite(MainScreenWheelSprite)
{
   scenegraph = WheelScene;
   Size = "2 2";
   animationName = WheelSpinAnimation;
};
