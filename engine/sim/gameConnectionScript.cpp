// Script methods of GameConnection.
#include "console/console.h"
#include "console/scriptPath.h"
#include "console/simManager.h"
#include "sim/gameConnection.h"

// (password) Kept for the connect request; never printed.
ConsoleMethod(GameConnection, setJoinPassword, void, 1, 1, "") { object->setJoinPassword(argv[2]); }

// (arg, ...) Up to 16 arguments for the connect request.
ConsoleMethod(GameConnection, setConnectArgs, void, 1, 16, "") {
  object->setConnectArgs(U32(argc - 2), argv + 2);
}

// (object) False when it is not a game object.
ConsoleMethod(GameConnection, setControlObject, bool, 1, 1, "") {
  auto* control = dynamic_cast<GameBase*>(Sim::findObject(argv[2]));
  if (!control) return false;
  object->setControlObject(control);
  return true;
}

// The control object's id, 0 when none.
ConsoleMethod(GameConnection, getControlObject, S32, 0, 0, "") {
  GameBase* control = object->getControlObject();
  return control ? S32(control->getId()) : 0;
}

ConsoleMethod(GameConnection, activateGhosting, void, 0, 0, "") { object->activateGhosting(); }
ConsoleMethod(GameConnection, resetGhosting, void, 0, 0, "") { object->resetGhosting(); }

// ([reason]) The reason travels with the disconnect and reaches onDrop.
ConsoleMethod(GameConnection, delete, void, 0, 1, "") {
  if (argc == 3) object->setDisconnectReason(argv[2]);
  object->deleteObject();
}

// (fileName) Records what this connection receives into the file.
ConsoleMethod(GameConnection, startRecording, void, 1, 1, "") {
  char path[1024];
  if (!Con::expandScriptPath(path, sizeof path, argv[2]) || !object->startConnectionRecording(path))
    Con::errorf("GameConnection::startRecording - unable to record to %s.", argv[2]);
}

ConsoleMethod(GameConnection, stopRecording, void, 0, 0, "") { object->stopRecording(); }

// (fileName) Plays a recording through this connection; false (and the
// connection deleted) when it cannot be played.
ConsoleMethod(GameConnection, playDemo, bool, 1, 1, "") { return object->playDemo(argv[2]); }

ConsoleMethod(GameConnection, isDemoPlaying, bool, 0, 0, "") { return object->isPlayingBack(); }
ConsoleMethod(GameConnection, isDemoRecording, bool, 0, 0, "") { return object->isRecording(); }

ConsoleMethod(GameConnection, listClassIDs, void, 0, 0, "") { object->listClassIDs(); }

// The server connection's id; -1 and an error when there is none.
ConsoleMethod(GameConnection, getServerConnection, S32, 0, 0, "") {
  if (GameConnection* server = GameConnection::getServerConnection()) return S32(server->getId());
  Con::errorf("GameConnection::getServerConnection - no connection available.");
  return -1;
}
