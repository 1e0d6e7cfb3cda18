// JPEG files of any bytes: the reader gives a picture or false, and the frame
// memory it used is released.
#include "fuzzTarget.h"
#include "pictureFuzz.h"

FUZZ_TARGET(jpeg) { return fuzzPictureReader(data, size, &GBitmap::readJPEG); }
