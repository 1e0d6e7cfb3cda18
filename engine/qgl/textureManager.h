#pragma once
// Texture manager: the calls the application object makes. The rendering
// layer supplies the real texture cache behind them.
#include "platform/types.h"

class TextureManager {
 public:
  // Library start-up and shutdown.
  static void create();
  static void destroy();
  static bool isCreated();
  // Drops the GL names of every texture (around display-mode changes) and
  // rebuilds them afterwards.
  static void kill();
  static void resurrect();
  static bool isKilled();
};
