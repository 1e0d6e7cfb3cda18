# Image maps on a real GL context: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/imagemaps/c2dImageMapX11Test.cpp C2DImageMapX11 640x480 180)

# Dumped pages against pages recomposed by Python from the source pictures
# and the packing report.
if(XVFB AND Python3_Interpreter_FOUND)
  add_test(NAME C2DImageMap.DumpedPagesMatchRecomposedPages
           COMMAND ${WITH_XVFB} -s "-screen 0 640x480x24" ${Python3_EXECUTABLE}
                   ${CMAKE_SOURCE_DIR}/tests/C2D/imagemaps/imageMapPages.py $<TARGET_FILE:skidlark>
                   ${CMAKE_SOURCE_DIR}/tests/scripts/files/imagemap)
  set_tests_properties(C2DImageMap.DumpedPagesMatchRecomposedPages PROPERTIES LABELS gl TIMEOUT 180)
endif()

# The collision overlays drawn on a real GL context: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/physics/c2dCollisionXvfbTest.cpp C2DCollisionUnderX 640x480 120)

# Static sprites, scrollers and chunked sprites drawn by the real skidlark:
# each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/sprites/c2dSpritesXvfbTest.cpp C2DSpritesProgram 1024x768 180)
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/sprites/c2dSpritesX11Test.cpp C2DSpritesX11 640x480 180)
# Scene files from an independent writer, loaded, printed and saved again by
# the real program: byte for byte the writer's version-3 files.
if(Python3_Interpreter_FOUND)
  add_test(NAME C2DSceneFile.GoldenFilesRoundTrip
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/C2D/scene/sceneFiles.py $<TARGET_FILE:skidlark>
                   ${CMAKE_SOURCE_DIR}/tests/fixtures/scene)
  set_tests_properties(C2DSceneFile.GoldenFilesRoundTrip PROPERTIES TIMEOUT 180)
endif()
# Scene objects, scene graphs and scene windows drawn on a real GL context,
# and the real program's scene window under xdotool: each case on its own
# Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/scene/c2dSceneXvfbTest.cpp C2DSceneUnderX 640x480 120)
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/scene/c2dSceneProgramTest.cpp C2DSceneProgram 1024x768 180)
# Text objects drawn by a scene window on a real GL context: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/sprites/c2dTextObjectXvfbTest.cpp C2DTextUnderX 640x480 120)
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/sprites/c2dTextObjectProgramTest.cpp C2DTextObjectProgram 1024x768 180)
# The random start in the animation transcript against the generator's first
# draw as Python computes it on its own.
if(Python3_Interpreter_FOUND)
  add_test(NAME C2DAnimation.RandomStartIsTheSceneGeneratorsFirstDraw
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/C2D/sprites/animationRandomStart.py 1
                   ${CMAKE_SOURCE_DIR}/tests/scripts/c2dAnimation.out)
  set_tests_properties(C2DAnimation.RandomStartIsTheSceneGeneratorsFirstDraw PROPERTIES LABELS none TIMEOUT 60)
endif()

# Animations on a real GL context: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/sprites/c2dAnimationX11Test.cpp "C2DAnimationX11|C2DAnimationFrameRate|C2DAnimationOnScreen" 640x480 180)

# The two frame rates' animation transcripts must stay one and the same.
add_test(NAME C2DAnimation.RateTranscriptsAgree
         COMMAND ${CMAKE_COMMAND} -E compare_files ${CMAKE_SOURCE_DIR}/tests/scripts/c2dAnimationRate8.out
                 ${CMAKE_SOURCE_DIR}/tests/scripts/c2dAnimationRate33.out)
set_tests_properties(C2DAnimation.RateTranscriptsAgree PROPERTIES LABELS none TIMEOUT 30)
# The same for static sprites, scrollers and chunked sprites, whose image maps
# need a GL context.
if(XVFB AND Python3_Interpreter_FOUND)
  add_test(NAME C2DSceneFile.SpriteRecordsRoundTrip
           COMMAND ${WITH_XVFB} -s "-screen 0 640x480x24" ${Python3_EXECUTABLE}
                   ${CMAKE_SOURCE_DIR}/tests/C2D/scene/sceneFiles.py $<TARGET_FILE:skidlark>
                   ${CMAKE_SOURCE_DIR}/tests/fixtures/scene --sprites ${CMAKE_SOURCE_DIR}/tests/scripts/files/sprites)
  set_tests_properties(C2DSceneFile.SpriteRecordsRoundTrip PROPERTIES LABELS gl TIMEOUT 180)
endif()
# Animated sprites and triggers in scene files from the independent writer: loaded,
# ticked and saved byte for byte by the real program under Xvfb; damaged records refused.
if(XVFB AND Python3_Interpreter_FOUND)
  add_test(NAME C2DSceneFile.AnimationAndTriggerRecordsRoundTrip
           COMMAND ${WITH_XVFB} -s "-screen 0 640x480x24" ${Python3_EXECUTABLE}
                   ${CMAKE_SOURCE_DIR}/tests/C2D/scene/sceneKindRecords.py $<TARGET_FILE:skidlark>
                   ${CMAKE_SOURCE_DIR}/tests/fixtures/scene ${CMAKE_SOURCE_DIR}/tests/scripts/files/animation)
  set_tests_properties(C2DSceneFile.AnimationAndTriggerRecordsRoundTrip PROPERTIES LABELS gl TIMEOUT 180)
endif()
# The timer shooter's shots in the shooting transcript against the ticks an
# independent Park-Miller generator gives for the same seed.
if(Python3_Interpreter_FOUND)
  add_test(NAME C2DCombat.TimedShotsFollowTheSeededGenerator
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/C2D/components/timedShooting.py 4242 2 0.5 1
                   ${CMAKE_SOURCE_DIR}/tests/scripts/c2dCombatShooting.out)
  set_tests_properties(C2DCombat.TimedShotsFollowTheSeededGenerator PROPERTIES LABELS none TIMEOUT 60)
endif()
# Particle emitters with image maps on a real GL context: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/particles/c2dParticlesX11Test.cpp C2DParticlesX11 640x480 180)
# The path motion transcript against an independent Python model of it.
if(Python3_Interpreter_FOUND)
  add_test(NAME C2DPath.MotionAgreesWithTheModel
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/fixtures/path/make-paths.py --check
                   ${CMAKE_SOURCE_DIR}/tests/scripts/c2dPathMotion.out)
  set_tests_properties(C2DPath.MotionAgreesWithTheModel PROPERTIES LABELS none TIMEOUT 60)
endif()
# Shape vectors in scene files against the scene writer's "2DSV" bytes.
if(Python3_Interpreter_FOUND)
  add_test(NAME C2DSceneFile.ShapeVectorRecords
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/C2D/sprites/shapeVectorFiles.py $<TARGET_FILE:skidlark>
                   ${CMAKE_SOURCE_DIR}/tests/fixtures/scene)
  set_tests_properties(C2DSceneFile.ShapeVectorRecords PROPERTIES LABELS none TIMEOUT 120)
endif()
# The path overlay and shape vectors on a real GL context: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/paths/c2dPathShapeXvfbTest.cpp C2DPathShapeUnderX 640x480 120)
# The contact history's arrows in the real program: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/physics/c2dContactHistoryProgramTest.cpp C2DContactHistoryProgram 1024x768 180)

# Tile nodes over compiled image maps, active tiles drawn into a cell: each
# case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/tiles/c2dTileMapX11Test.cpp C2DTileMapX11 640x480 180)
# The first test tile's draws against the generator as Python computes it.
if(Python3_Interpreter_FOUND)
  add_test(NAME C2DTileMap.TestTileDrawsMatchAnIndependentGenerator
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/C2D/tiles/testTileDraws.py --check
                   ${CMAKE_SOURCE_DIR}/tests/fixtures/tiles/testTileFirstDraws.txt)
  set_tests_properties(C2DTileMap.TestTileDrawsMatchAnIndependentGenerator PROPERTIES LABELS none TIMEOUT 30)
endif()
# Tile layer and tile map files from an independent writer, loaded, printed
# and saved again by the real program under Xvfb: byte for byte the writer's
# version-3 files.
if(XVFB AND Python3_Interpreter_FOUND)
  add_test(NAME C2DTileFile.GoldenFilesRoundTrip
           COMMAND ${WITH_XVFB} -s "-screen 0 640x480x24" ${Python3_EXECUTABLE}
                   ${CMAKE_SOURCE_DIR}/tests/C2D/tiles/tileFiles.py $<TARGET_FILE:skidlark>
                   ${CMAKE_SOURCE_DIR}/tests/fixtures/tiles ${CMAKE_SOURCE_DIR}/tests/scripts/files/sprites
                   ${CMAKE_SOURCE_DIR}/tests/scripts/files/animation)
  set_tests_properties(C2DTileFile.GoldenFilesRoundTrip PROPERTIES LABELS gl TIMEOUT 180)
endif()
# Tile layers drawn by the real skidlark: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/tiles/c2dTileLayerXvfbTest.cpp C2DTileLayerProgram 1024x768 180)
# Particle effects drawn on a real GL context: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/particles/c2dParticleEffectX11Test.cpp C2DParticleEffectX11 640x480 180)
# Effect files, emitter records of every version and a scene file holding an
# effect, from the independent writer: loaded and saved byte for byte by the
# real program under Xvfb; damaged effect files refused with their messages.
if(XVFB AND Python3_Interpreter_FOUND)
  add_test(NAME C2DParticleFiles.GoldenFilesRoundTrip
           COMMAND ${WITH_XVFB} -s "-screen 0 640x480x24" ${Python3_EXECUTABLE}
                   ${CMAKE_SOURCE_DIR}/tests/C2D/particles/particleFiles.py $<TARGET_FILE:skidlark>
                   ${CMAKE_SOURCE_DIR}/tests/fixtures/particles ${CMAKE_SOURCE_DIR}/tests/scripts/files/animation)
  set_tests_properties(C2DParticleFiles.GoldenFilesRoundTrip PROPERTIES LABELS gl TIMEOUT 180)
endif()
# The same files through loadEffect / saveEffect and loadEmitter / saveEmitter
# with their image map and animation: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/particles/c2dParticleFilesX11Test.cpp C2DParticleFilesX11 640x480 180)
# Particle effects from the writer's files run by the real skidlark: each
# case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/particles/c2dParticlesProgramTest.cpp C2DParticlesProgram 1024x768 180)
