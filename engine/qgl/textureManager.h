#pragma once
// Named, counted OpenGL textures made from bitmaps. Every texture keeps what
// it needs to be rebuilt (its bitmap or its file name), so the whole cache
// survives the loss of the GL context: a kill deletes every GL name, a
// resurrect rebuilds them and tells registered owners.
#include "core/stringTable.h"
#include "core/tVector.h"
#include "platform/types.h"

class GBitmap;

enum TextureKind : U32 {
  BitmapTexture = 0,
  BitmapKeepTexture = 1,
  BitmapNoUploadTexture = 2,
  RegisteredTexture = 3,
  HeldTexture = 4,
  OwnerBitmapTexture = 5,
  SkyTexture = 6,
  InteriorTexture = 7,
  HalvedTexture = 8,
  InvertedHalvedTexture = 9,
  FullMipTexture = 10,
  ZeroBorderTexture = 11,
  ImageMapPageTexture = 12,
  ImageMapKeepTexture = 13,
};

// Events handed to the texture-event callbacks.
enum TextureEvent : U32 {
  TextureKillEvent = 0,
  TextureResurrectBeginEvent = 1,
  TextureResurrectEndEvent = 2,
};

struct TextureObject {
  TextureObject* next = nullptr;
  TextureObject* prev = nullptr;
  TextureObject* hashNext = nullptr;
  U32 glName = 0;
  U32 smallGlName = 0;
  StringTableEntry texFileName = nullptr;
  GBitmap* bitmap = nullptr;
  U32 texWidth = 0;
  U32 texHeight = 0;
  U32 bitmapWidth = 0;
  U32 bitmapHeight = 0;
  U32 downloadedWidth = 0;
  U32 downloadedHeight = 0;
  TextureKind type = BitmapTexture;
  bool filterNearest = false;
  bool clamp = false;
  bool holding = false;
  S32 refCount = 0;
};

class TextureHandle {
 public:
  TextureHandle() = default;
  TextureHandle(const char* name, TextureKind kind = BitmapTexture, bool clamp = false);
  TextureHandle(const char* name, GBitmap* bitmap, bool clamp = false);
  explicit TextureHandle(TextureObject* object);
  TextureHandle(const TextureHandle& other);
  TextureHandle& operator=(const TextureHandle& other);
  ~TextureHandle();

  // Makes (or remakes) the named texture from the bitmap, whose ownership
  // passes to the manager. Whether the handle holds a texture afterwards.
  bool set(const char* name, GBitmap* bitmap, TextureKind kind, bool clamp);
  void copy(const TextureHandle& other) { *this = other; }
  // Drops the held texture; the handle becomes null.
  void release();

  TextureObject* getObject() const { return mObject; }
  bool isNull() const { return mObject == nullptr; }
  explicit operator bool() const { return mObject != nullptr; }
  bool operator==(const TextureHandle& other) const { return mObject == other.mObject; }

  U32 getGLName() const;
  GBitmap* getBitmap() const;
  U32 getWidth() const;
  U32 getHeight() const;
  void setClamp(bool clamp);
  void setFilterNearest();
  void refresh();

 private:
  void hold(TextureObject* object);
  TextureObject* mObject = nullptr;
};

class TextureManager {
 public:
  typedef void (*EventCallback)(U32 event, void* userData);

  static void create();
  static void destroy();
  static void preDestroy();
  static bool isCreated();

  static TextureObject* loadTexture(const char* name, TextureKind kind, bool clamp, bool recursing = false);
  static TextureObject* createTexture(const char* name, GBitmap* bitmap, TextureKind kind, bool clamp);
  static TextureObject* registerTexture(const char* name, GBitmap* bitmap, bool clamp);
  static void freeTexture(TextureObject* object);
  static TextureObject* find(StringTableEntry name, TextureKind kind, bool clamp);
  static GBitmap* loadBitmapInstance(const char* name, bool parentFolders = true);
  static void refresh(TextureObject* object, GBitmap* bitmap = nullptr);

  static S32 registerEventCallback(EventCallback callback, void* userData);
  static void unregisterEventCallback(S32 key);

  // The application object's texture kill and resurrect.
  static void killTextures();
  static void resurrectTextures();
  static bool isKilled();
  static void flush();
  static U32 clearHolds();

  // Whether GL calls may be made outside a resurrect (the application turns
  // this off while it is deactivated with drawing off).
  static void setDrawingEnabled(bool enabled);
  static bool isDrawingEnabled();

  static void setMipReduction(S32 reduction);
  static void setSkyMipReduction(S32 reduction);
  static void setInteriorMipReduction(S32 reduction);
  static U32 getMipReduction();
  static U32 getSkyMipReduction();
  static U32 getInteriorMipReduction();

  // Half width and height (at least 1) with a mip chain, filled from level 1
  // and below of the source. The caller owns the result.
  static GBitmap* createMipReducedCopy(const GBitmap* source);

  // Every listed texture, newest first (for reports and tests).
  static TextureObject* getListHead();
};
