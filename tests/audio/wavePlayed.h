#pragma once
// What OpenAL's wave backend wrote, read back for the audio tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/types.h"

namespace corvex::test {

// The two channels of a 16-bit stereo WAV, as any WAV writer lays it out
// (the backend writes the extensible format, which Python's wave refuses).
struct Played {
  U32 rate = 0;
  std::vector<F32> left, right;

  static Played read(const std::string& bytes) {
    Played p;
    size_t pos = 12;
    U16 channels = 0, bits = 0;
    while (pos + 8 <= bytes.size()) {
      U32 size;
      memcpy(&size, bytes.data() + pos + 4, 4);
      std::string id = bytes.substr(pos, 4);
      const char* body = bytes.data() + pos + 8;
      if (id == "fmt ") {
        memcpy(&channels, body + 2, 2);
        memcpy(&p.rate, body + 4, 4);
        memcpy(&bits, body + 14, 2);
      } else if (id == "data" && channels == 2 && bits == 16) {
        size = U32(std::min<size_t>(size, bytes.size() - pos - 8));
        for (U32 i = 0; i + 4 <= size; i += 4) {
          S16 l, r;
          memcpy(&l, body + i, 2);
          memcpy(&r, body + i + 2, 2);
          p.left.push_back(l / 32768.0f);
          p.right.push_back(r / 32768.0f);
        }
      }
      pos += 8 + size + (size & 1);
    }
    return p;
  }
  // Loudness in dB of full scale over [from, to) seconds; -200 for silence.
  static F32 db(const std::vector<F32>& ch, F32 from, F32 to, U32 rate) {
    size_t a = size_t(from * rate), b = std::min(ch.size(), size_t(to * rate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(ch[i]) * ch[i];
    if (b <= a || sum == 0) return -200;
    return F32(10 * std::log10(sum / double(b - a)));
  }
  // Seconds from the first to the last sample above the threshold.
  F32 soundingSeconds(F32 threshold) const {
    size_t first = SIZE_MAX, last = 0;
    for (size_t i = 0; i < left.size(); ++i)
      if (std::fabs(left[i]) > threshold || std::fabs(right[i]) > threshold) {
        first = std::min(first, i);
        last = i;
      }
    return first == SIZE_MAX ? 0 : F32(last - first + 1) / rate;
  }
  size_t firstSounding(F32 threshold) const {
    for (size_t i = 0; i < left.size(); ++i)
      if (std::fabs(left[i]) > threshold || std::fabs(right[i]) > threshold) return i;
    return SIZE_MAX;
  }

  // Zero crossings per second of the left channel over [from, to) seconds:
  // twice the frequency of a pure tone.
  F32 crossingsPerSecond(F32 from, F32 to) const {
    size_t a = size_t(std::max(0.0f, from) * rate), b = std::min(left.size(), size_t(to * rate));
    int n = 0;
    for (size_t i = a + 1; i < b; ++i)
      if ((left[i - 1] < 0) != (left[i] < 0)) ++n;
    return b > a ? F32(n) * rate / F32(b - a) : 0;
  }
};

}  // namespace corvex::test
