#include "audio/audioStreamSource.h"

namespace {
StreamSourceMaker gTestMaker = nullptr;
}

void setTestStreamSourceMaker(StreamSourceMaker maker) { gTestMaker = maker; }

AudioStreamSource* createStreamSource(const char* filename) {
  if (!filename) return nullptr;
  if (gTestMaker) return gTestMaker(filename);
  // No file kind is streamed yet.
  return nullptr;
}
