#pragma once
// The counted reference every drawable keeps to the image map it shows: it
// holds one use of the map (so its textures stay loaded) and clears itself
// when the map is deleted.
class c2dImageMapDatablock;
class SimObject;

class c2dImageMapRef {
 public:
  c2dImageMapRef() = default;
  ~c2dImageMapRef() { release(); }
  c2dImageMapRef(const c2dImageMapRef&) = delete;
  c2dImageMapRef& operator=(const c2dImageMapRef&) = delete;

  // Holds the map (or nothing for null); the held one loses its use.
  void set(c2dImageMapDatablock* map);
  void release();

  c2dImageMapDatablock* get() const;
  c2dImageMapDatablock* operator->() const { return get(); }
  explicit operator bool() const { return mObject != nullptr; }

 private:
  // Registered with the map, which sets it to null when it is deleted.
  SimObject* mObject = nullptr;
};
