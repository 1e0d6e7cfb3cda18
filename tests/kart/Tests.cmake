# The example race's pictures: reproducible from their generator, colour maps
# within the engine's tables and read by the real program's loader as drawn.
if(Python3_Interpreter_FOUND)
  add_test(NAME DemoTrack.PicturesReproduce
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/kart/check-demo-track ${CMAKE_SOURCE_DIR}
                   $<TARGET_FILE:skidlark>)
  set_tests_properties(DemoTrack.PicturesReproduce PROPERTIES LABELS none TIMEOUT 300)
endif()

# The example race in the real program under Xvfb: kart 0 on the arrow keys
# through xdotool and Escape; a scripted lap on the stepped clock; the
# particle effect files made again by their generator; dust and a splash;
# and, on the stepped clock, a race played as a player would: the real
# place of a kart that finishes last, its results row under the longest name
# the options accept with its columns apart on the screen, and a clean
# second race, Space with and without a pick-up, a drift at full lock,
# circling the pond, a tree, a parked kart, the world beyond the map and
# the cursor; taps of the steering keys on the real clock, at rest and
# driving, a one-lap race's figures, two karts finishing on one tick, and
# the steering keys at full throttle, at rest and backing up. Escape leaves
# each race for the title screen before a second Escape quits.
if(XVFB AND Python3_Interpreter_FOUND)
  set(race_modes
      drive RaceDemo.ArrowKeysDriveKart0AndEscapeQuits
      lap RaceDemo.ScriptedLapOnTheSteppedClock
      effects RaceDemo.EffectFilesReproduce
      dust RaceDemo.DustAndSplashOnTheSteppedClock
      places RaceDemo.LastKartReadsItsPlaceAndRaceAgainStartsClean
      boost RaceDemo.SpaceBoostsOnlyWithAPickUp
      drift RaceDemo.FullLockAtTopSpeedDriftsAndSkids
      pond RaceDemo.CirclingThePondCountsNoLap
      tree RaceDemo.TreeStopsKart
      bump RaceDemo.KartsStayApart
      far RaceDemo.BeyondTheMapSlowedFencedAndDrawn
      cursor RaceDemo.ArrowOnMenusNoCursorInRace
      karts RaceDemo.KartCountForTheNextRace
      steer RaceDemo.TapSteersALittleAndLetsGo
      onelap RaceDemo.OneLapTimeLapAndTotalAgree
      tie RaceDemo.SameTickFinishReadsOnePlaceEverywhere
      reverse RaceDemo.SteeringKeysMirroredWhileBackingUp)
  while(race_modes)
    list(POP_FRONT race_modes mode name)
    add_test(NAME ${name}
             COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" ${Python3_EXECUTABLE}
                     ${CMAKE_SOURCE_DIR}/tests/kart/race-demo.py ${mode} $<TARGET_FILE:skidlark> ${CMAKE_SOURCE_DIR}/demo)
    set_tests_properties(${name} PROPERTIES LABELS gl TIMEOUT 240)
  endwhile()
endif()
# Mode7 views drawn by the real skidlark: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/kart/mode7XvfbTest.cpp Mode7Program 1024x768 180)
# The options screen of the example game, played with xdotool: the name with
# an accented letter (on a key mapped to it for the whole test), the laps' arrows, a drag of the music slider, Escape
# back to the title and a race of one lap whose results name the player.
if(XVFB AND Python3_Interpreter_FOUND)
  add_test(NAME OptionsDemo.NameLapsMusicAndBack
           COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" ${Python3_EXECUTABLE}
                   ${CMAKE_SOURCE_DIR}/tests/kart/options-demo.py $<TARGET_FILE:skidlark> ${CMAKE_SOURCE_DIR}/demo)
  set_tests_properties(OptionsDemo.NameLapsMusicAndBack PROPERTIES LABELS gl TIMEOUT 600)
  # A hand-made options file with refused values and a name with control
  # bytes, read with no sound device; the stored name kept through Down, Up
  # and Down; the karts selector and every row of its open list readable.
  add_test(NAME OptionsDemo.HandMadeFileCleanNameKeptAndKartsListReads
           COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" ${Python3_EXECUTABLE}
                   ${CMAKE_SOURCE_DIR}/tests/kart/options-demo.py file $<TARGET_FILE:skidlark> ${CMAKE_SOURCE_DIR}/demo)
  set_tests_properties(OptionsDemo.HandMadeFileCleanNameKeptAndKartsListReads PROPERTIES LABELS gl TIMEOUT 300)
endif()
# The example game with no usable user data folder (XDG_DATA_HOME a file;
# no HOME at all): the title screen's text read back from the window, and
# with the file a typed name in the options and the title saying that they
# could not be saved.
if(XVFB AND Python3_Interpreter_FOUND)
  set(no_folder_modes
      file NoUserFolderDemo.XdgDataHomeIsAFileTextAndOptionsShow
      home NoUserFolderDemo.NoHomeTextShows)
  while(no_folder_modes)
    list(POP_FRONT no_folder_modes mode name)
    add_test(NAME ${name}
             COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" ${Python3_EXECUTABLE}
                     ${CMAKE_SOURCE_DIR}/tests/kart/no-user-folder-demo.py ${mode} $<TARGET_FILE:skidlark>
                     ${CMAKE_SOURCE_DIR}/demo)
    set_tests_properties(${name} PROPERTIES LABELS gl TIMEOUT 300)
  endwhile()
endif()
# The example game's console, played with xdotool: ` opens it (its panel read
# back from the screen), a typed line runs on Return, Escape closes it and the
# title screen takes keys again.
if(XVFB AND Python3_Interpreter_FOUND)
  add_test(NAME ConsoleDemo.OpenRunAndClose
           COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" ${Python3_EXECUTABLE}
                   ${CMAKE_SOURCE_DIR}/tests/kart/console-demo.py $<TARGET_FILE:skidlark> ${CMAKE_SOURCE_DIR}/demo)
  set_tests_properties(ConsoleDemo.OpenRunAndClose PROPERTIES LABELS gl TIMEOUT 300)
endif()
# The example game's GUI editor, played with xdotool: F10 over the title
# screen, Add from the class list, a knob drag sizing and a drag moving the
# new button, the Grid menu by clicks and the arrow nudges, Ctrl+S and
# Ctrl+O through the per-user folder, Delete, a click selecting the panel,
# Edit > Select all by clicks, F10 closing, the title taking keys, the
# editor opened again with the edit kept, and a race after it.
if(XVFB AND Python3_Interpreter_FOUND)
  add_test(NAME EditorDemo.OpenEditSaveLoadAndClose
           COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" ${Python3_EXECUTABLE}
                   ${CMAKE_SOURCE_DIR}/tests/kart/editor-demo.py $<TARGET_FILE:skidlark> ${CMAKE_SOURCE_DIR}/demo)
  set_tests_properties(EditorDemo.OpenEditSaveLoadAndClose PROPERTIES LABELS gl TIMEOUT 300)
endif()
# The editor's inspector, played with xdotool: a click on the title shows
# its fields beside the screen, a text typed into its "text" row and Return
# retitles it on screen, a colour picker made with Add gets its colour from
# the "..." dialog, a bitmap control its file from the file dialog, and a
# race starts after the editor.
if(XVFB AND Python3_Interpreter_FOUND)
  add_test(NAME EditorDemo.InspectRetitleAndBrowse
           COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" ${Python3_EXECUTABLE}
                   ${CMAKE_SOURCE_DIR}/tests/kart/editor-inspector-demo.py $<TARGET_FILE:skidlark> ${CMAKE_SOURCE_DIR}/demo)
  set_tests_properties(EditorDemo.InspectRetitleAndBrowse PROPERTIES LABELS gl TIMEOUT 300)
endif()
# The network race of the example game: a dedicated server and clients, each
# client on an Xvfb server of its own, on 127.0.0.1: a computer-driven kart's
# copy on a client through a lossy, slow relay converging to the server's; a
# client's keys moving its kart as the other client sees it; key states other
# than 0 and 1 refused; and a race played to the end (two karts finishing
# together) and again, a client leaving and the server going away; a client
# whose program dies; a client whose program stops and goes on, in the next
# race or in the same one (its own kart kept as kart 0 meanwhile); a player
# who stops driving, the race ending a bounded time after the other
# finished, names cut between characters; text from
# hostile peers and servers shown escaped wherever it is printed; floods of
# bad key states and of info requests keeping the log small; a hostile
# server's flood keeping its client's log small; a quiet address's lines
# shown during a flood from many addresses.
if(XVFB AND Python3_Interpreter_FOUND)
  set(net_race_modes
      converge NetRaceDemo.GhostKartConvergesThroughALossyRelay
      players NetRaceDemo.TwoPlayersSeeEachOthersKart
      keys NetRaceDemo.ServerTakesOnlyZeroOrOneForAKey
      play NetRaceDemo.RaceFinishRaceAgainLeaveAndLoseTheServer
      silent NetRaceDemo.SilentPlayersKartGoesToTheComputer
      back NetRaceDemo.SilentPlayerGetsItsKartBackInTheNextRace
      grace NetRaceDemo.IdlePlayerCannotHoldTheRaceOpen
      resume NetRaceDemo.FrozenPlayerSeesItsOwnKartThroughout
      peertext NetRaceDemo.PeerTextShownEscapedAtEveryPrintSite
      keyflood NetRaceDemo.BadKeyFloodKeepsTheLogSmall
      queryflood NetRaceDemo.InfoRequestFloodKeepsTheLogSmall
      serverflood NetRaceDemo.ServerFloodKeepsTheClientLogSmall
      quietpeer NetRaceDemo.QuietAddressShownDuringAFloodFromManyAddresses)
  while(net_race_modes)
    list(POP_FRONT net_race_modes mode name)
    add_test(NAME ${name}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/kart/net-race-demo.py ${mode}
                     $<TARGET_FILE:skidlark> ${CMAKE_SOURCE_DIR}/demo)
    set_tests_properties(${name} PROPERTIES LABELS "gl;net" TIMEOUT 240)
  endwhile()
  # These two hold a client's copy to the server's kart at the same moment:
  # a server, two engines in windows and their X servers need cores of their
  # own, not a share of other tests' (on two cores they run alone).
  set_tests_properties(NetRaceDemo.GhostKartConvergesThroughALossyRelay NetRaceDemo.TwoPlayersSeeEachOthersKart
                       PROPERTIES PROCESSORS 3)
  # A client sending the server a ghost-always event with a kart update:
  # refused unread, nothing on the server changes.
  add_test(NAME NetRaceDemo.ServerRefusesAClientsGhostEvent
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/kart/net-race-demo.py ghosts
                   $<TARGET_FILE:skidlark> ${CMAKE_SOURCE_DIR}/demo $<TARGET_FILE:skidlark_nettest>)
  set_tests_properties(NetRaceDemo.ServerRefusesAClientsGhostEvent PROPERTIES LABELS net TIMEOUT 240)
endif()
# The player before and between network races, in the real program: bad
# command lines told on the title (a client) or ending with exit code 1 (a
# server), an unknown option named, an unusable user data folder told once,
# a failed options save shown and the name field's 20 characters kept; and,
# with one dedicated server and two clients on 127.0.0.1, a player who
# leaves and joins again taking the race's clock and place, and the table
# of a finisher whose rival leaves showing who left and who did not finish,
# the finisher's own row under the longest name with " (you)" in columns
# apart on the screen.
if(XVFB AND Python3_Interpreter_FOUND)
  set(net_player_modes
      title NetPlayerDemo.TitleTellsWhatTheCommandLineAndOptionsCannotDo
      server NetPlayerDemo.DedicatedServerRefusesABadPort
      rejoin NetPlayerDemo.RejoinTakesTheRaceClockAndTheTableShowsWhoLeft)
  while(net_player_modes)
    list(POP_FRONT net_player_modes mode name)
    add_test(NAME ${name}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/kart/net-player-demo.py ${mode}
                     $<TARGET_FILE:skidlark> ${CMAKE_SOURCE_DIR}/demo)
    set_tests_properties(${name} PROPERTIES LABELS "gl;net" TIMEOUT 240)
  endwhile()
  set_tests_properties(NetPlayerDemo.DedicatedServerRefusesABadPort PROPERTIES LABELS net)
endif()
# Peers joining the dedicated server and leaving at once, about 60 times a
# second from many loopback addresses: the waiting race is built once, the
# lines they cause are held to their share of the log, and a player who
# joins afterwards races.
if(Python3_Interpreter_FOUND)
  add_test(NAME NetRaceDemo.JoinLeaveChurnBuildsTheRaceOnce
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/kart/net-race-demo.py churn
                   $<TARGET_FILE:skidlark> ${CMAKE_SOURCE_DIR}/demo)
  set_tests_properties(NetRaceDemo.JoinLeaveChurnBuildsTheRaceOnce PROPERTIES LABELS net TIMEOUT 240)
endif()
# The remote console of the dedicated server flooded 20, 60 and 300 times a
# second with connections from fresh and rotating loopback addresses, closed
# at once or giving a wrong password: quiet players' joins, console lines
# and leaves are all shown. The fastest flood and its server need two cores.
# Wrong join passwords 30 times a second from fresh addresses of 238
# networks: quiet players' joins and leaves are all shown.
if(Python3_Interpreter_FOUND)
  foreach(rate 20 60 300)
    add_test(NAME NetRaceDemo.QuietPlayerShownDuringConsoleFloodsAt${rate}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/kart/net-race-demo.py quietconsole${rate}
                     $<TARGET_FILE:skidlark> ${CMAKE_SOURCE_DIR}/demo)
    set_tests_properties(NetRaceDemo.QuietPlayerShownDuringConsoleFloodsAt${rate} PROPERTIES LABELS net TIMEOUT 180)
  endforeach()
  set_tests_properties(NetRaceDemo.QuietPlayerShownDuringConsoleFloodsAt300 PROPERTIES PROCESSORS 2)
  add_test(NAME NetRaceDemo.QuietPlayerShownDuringWrongJoinPasswords
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/kart/net-race-demo.py quietjoin
                   $<TARGET_FILE:skidlark> ${CMAKE_SOURCE_DIR}/demo)
  set_tests_properties(NetRaceDemo.QuietPlayerShownDuringWrongJoinPasswords PROPERTIES LABELS net TIMEOUT 180)
endif()
# The GUI editor over the race, played with xdotool: the title's road strip
# by a click, the race screen as it looked, its texts and view by clicks,
# Shift-click and a rubber band, and the results' controls.
if(XVFB AND Python3_Interpreter_FOUND)
  add_test(NAME EditorDemo.SelectsTheRaceScreensControls
           COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" ${Python3_EXECUTABLE}
                   ${CMAKE_SOURCE_DIR}/tests/kart/editor-race-demo.py $<TARGET_FILE:skidlark> ${CMAKE_SOURCE_DIR}/demo)
  set_tests_properties(EditorDemo.SelectsTheRaceScreensControls PROPERTIES LABELS gl TIMEOUT 300)
endif()
# The README's picture: tools/make-screenshot makes it again from the real
# race (frozen at one moment of the stepped clock), compared by measure.
if(XVFB AND Python3_Interpreter_FOUND)
  add_test(NAME DemoTrack.ScreenshotReproduces
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/kart/check-screenshot ${CMAKE_SOURCE_DIR}
                   $<TARGET_FILE:skidlark>)
  set_tests_properties(DemoTrack.ScreenshotReproduces PROPERTIES LABELS gl TIMEOUT 300)
endif()
# The example game's dedicated server left alone, on 127.0.0.1: its main
# loop sleeps between the ticks that are due (wake-ups counted from /proc)
# with nobody connected, with a telnet client waiting or gone, and with the
# console window on a terminal; a ping, an info request, a telnet command
# and a typed line are still answered.
if(Python3_Interpreter_FOUND)
  set(idle_server_modes
      idle IdleServerDemo.SleepsAndAnswersQueries
      telnet IdleServerDemo.SleepsWithATelnetClient
      terminal IdleServerDemo.SleepsWithTheConsoleOnATerminal
      descriptors IdleServerDemo.NeitherSpinsNorHoldsWhenConnectsFlood)
  while(idle_server_modes)
    list(POP_FRONT idle_server_modes mode name)
    add_test(NAME ${name}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/kart/idle-server-demo.py ${mode}
                     $<TARGET_FILE:skidlark> ${CMAKE_SOURCE_DIR}/demo)
    set_tests_properties(${name} PROPERTIES LABELS net TIMEOUT 180)
  endwhile()
  # The sanitizers' runtime needs free descriptors for its type checks (it
  # tests memory through a pipe), so a sanitizer build leaves out the part
  # that uses up the server's descriptors.
  if(CORVEX_SANITIZE)
    set_tests_properties(IdleServerDemo.NeitherSpinsNorHoldsWhenConnectsFlood PROPERTIES ENVIRONMENT CORVEX_SANITIZED=1)
  endif()
endif()
