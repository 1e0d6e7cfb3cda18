#pragma once
// Platform event records. Producers fill a record on their own stack and post
// it by address; the queue (and the journal) copy exactly `size` bytes, so the
// in-memory layout is the record format: fixed-width fields, little-endian,
// checked by the static_asserts below.
#include <cstddef>

#include "platform/types.h"

enum EventType : U16 {
  InputEventType = 0,
  MouseMoveEventType = 1,
  ScreenTouchEventType = 2,
  PacketReceiveEventType = 3,
  TimeEventType = 4,
  QuitEventType = 5,
  ConsoleEventType = 6,
  ConnectedReceiveEventType = 7,
  ConnectedAcceptEventType = 8,
  ConnectedNotifyEventType = 9,
  LastEventType = ConnectedNotifyEventType,
};

// Header of every record.
struct Event {
  U16 type;
  U16 size;  // whole record in bytes, header included
};

// Input devices, object types, actions and modifiers carried by InputEvent.
enum InputDeviceTypes : U16 {
  UnknownDeviceType = 0,
  MouseDeviceType = 1,
  KeyboardDeviceType = 2,
  JoystickDeviceType = 3,
  ScreenTouchDeviceType = 4,
  AccelerometerDeviceType = 5,
  GyroscopeDeviceType = 6,
};

enum InputObjectTypes : U16 {
  SI_BUTTON = 2,
  SI_KEY = 10,
};

enum InputActionType : U8 {
  SI_MAKE = 1,
  SI_BREAK = 2,
  SI_MOVE = 3,
  SI_REPEAT = 4,
  SI_TEXT = 12,
  SI_VALUE = 15,
};

enum EventModifier : U8 {
  SI_LSHIFT = 1,
  SI_RSHIFT = 2,
  SI_SHIFT = SI_LSHIFT | SI_RSHIFT,
  SI_LCTRL = 4,
  SI_RCTRL = 8,
  SI_CTRL = SI_LCTRL | SI_RCTRL,
  SI_LALT = 16,
  SI_RALT = 32,
  SI_ALT = SI_LALT | SI_RALT,
  SI_MOD1 = 64,
  SI_MOD2 = 128,
};

struct InputEvent : Event {
  U32 deviceInst;
  F32 fValue;
  U16 deviceType;
  U16 objType;
  U16 ascii;
  U16 objInst;
  U8 action;
  U8 modifier;
  char text1[256];
  char text2[256];
  char text3[256];
  U8 pad[2];
  InputEvent() : Event{InputEventType, 792} {
    deviceInst = 0; fValue = 0; deviceType = 0; objType = 0; ascii = 0; objInst = 0;
    action = 0; modifier = 0;
    for (char& c : text1) c = 0;
    for (char& c : text2) c = 0;
    for (char& c : text3) c = 0;
    pad[0] = pad[1] = 0;
  }
};

struct MouseMoveEvent : Event {
  S32 xPos;
  S32 yPos;
  U8 modifier;
  U8 pad[3];
  MouseMoveEvent() : Event{MouseMoveEventType, 16}, xPos(0), yPos(0), modifier(0), pad{0, 0, 0} {}
};

enum ScreenTouchAction : U8 {
  ScreenTouchDown = 1,
  ScreenTouchUp = 2,
  ScreenTouchMoved = 3,
};

struct ScreenTouchEvent : Event {
  S32 xPos;
  S32 yPos;
  U32 touchID;  // device-defined value passed through to the canvas
  U8 action;
  U8 pad1[3];
  U8 numTouches;  // device-defined byte passed through to the canvas
  U8 pad2[3];
  ScreenTouchEvent()
      : Event{ScreenTouchEventType, 24}, xPos(0), yPos(0), touchID(0), action(0), pad1{0, 0, 0},
        numTouches(0), pad2{0, 0, 0} {}
};

// Engine form of a network address (the same 16 bytes travel in events and
// journals).
struct NetAddress {
  U32 type;  // 0 IP, 1 IPX
  U8 netNum[4];
  U8 nodeNum[6];
  U16 port;  // host byte order
};
typedef NetAddress NetworkAddress;

constexpr U32 MaxPacketDataSize = 1500;

struct PacketReceiveEvent : Event {
  NetAddress sourceAddress;
  U8 data[MaxPacketDataSize];
  PacketReceiveEvent() : Event{PacketReceiveEventType, 20}, sourceAddress{}, data{} {}
  // Bytes of datagram carried by a record of this size.
  U32 dataSize() const { return size > 20 ? size - 20u : 0u; }
};

struct TimeEvent : Event {
  U32 elapsedTime;  // ms since the previous time event
  TimeEvent() : Event{TimeEventType, 8}, elapsedTime(0) {}
};

struct QuitEvent : Event {
  QuitEvent() : Event{QuitEventType, 4} {}
};

constexpr U32 MaxConsoleLineSize = 512;

// Console text travels inline; the record is 4 + strlen + 1 bytes, so a
// producer sets `size` from the text it wrote.
struct ConsoleEvent : Event {
  char data[MaxConsoleLineSize];
  ConsoleEvent() : Event{ConsoleEventType, 5}, data{} {}
};

struct ConnectedReceiveEvent : Event {
  U32 tag;
  U8 data[MaxPacketDataSize];
  ConnectedReceiveEvent() : Event{ConnectedReceiveEventType, 8}, tag(0), data{} {}
  U32 dataSize() const { return size > 8 ? size - 8u : 0u; }
};

struct ConnectedAcceptEvent : Event {
  U32 portTag;
  U32 connectionTag;
  NetAddress address;
  ConnectedAcceptEvent() : Event{ConnectedAcceptEventType, 28}, portTag(0), connectionTag(0), address{} {}
};

enum ConnectedNotifyState : U32 {
  DNSResolved = 0,
  DNSFailed = 1,
  Connected = 2,
  ConnectFailed = 3,
  Disconnected = 4,
};

struct ConnectedNotifyEvent : Event {
  U32 state;
  U32 tag;
  ConnectedNotifyEvent() : Event{ConnectedNotifyEventType, 12}, state(0), tag(0) {}
};

// Smallest and largest record size each kind may carry; records outside
// these bounds are refused before any handler reads them.
struct EventSizeLimits {
  U16 minSize;
  U16 maxSize;
};
const EventSizeLimits& getEventSizeLimits(U16 type);
// True when `event` has a known type and a size its kind allows (and, for a
// console event, holds its terminating zero). Writes no console line.
bool isEventRecordValid(const Event& event);

// The records extend Event, so they are not standard-layout; g++ lays them
// out like plain structs, which is what these checks pin down.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(Event) == 4);
static_assert(offsetof(Event, type) == 0 && offsetof(Event, size) == 2);

static_assert(sizeof(InputEvent) == 792);
static_assert(offsetof(InputEvent, deviceInst) == 4);
static_assert(offsetof(InputEvent, fValue) == 8);
static_assert(offsetof(InputEvent, deviceType) == 12);
static_assert(offsetof(InputEvent, objType) == 14);
static_assert(offsetof(InputEvent, ascii) == 16);
static_assert(offsetof(InputEvent, objInst) == 18);
static_assert(offsetof(InputEvent, action) == 20);
static_assert(offsetof(InputEvent, modifier) == 21);
static_assert(offsetof(InputEvent, text1) == 22);
static_assert(offsetof(InputEvent, text2) == 278);
static_assert(offsetof(InputEvent, text3) == 534);

static_assert(sizeof(MouseMoveEvent) == 16);
static_assert(offsetof(MouseMoveEvent, xPos) == 4);
static_assert(offsetof(MouseMoveEvent, yPos) == 8);
static_assert(offsetof(MouseMoveEvent, modifier) == 12);

static_assert(sizeof(ScreenTouchEvent) == 24);
static_assert(offsetof(ScreenTouchEvent, xPos) == 4);
static_assert(offsetof(ScreenTouchEvent, yPos) == 8);
static_assert(offsetof(ScreenTouchEvent, touchID) == 12);
static_assert(offsetof(ScreenTouchEvent, action) == 16);
static_assert(offsetof(ScreenTouchEvent, numTouches) == 20);

static_assert(sizeof(NetAddress) == 16);
static_assert(offsetof(NetAddress, netNum) == 4);
static_assert(offsetof(NetAddress, nodeNum) == 8);
static_assert(offsetof(NetAddress, port) == 14);

static_assert(offsetof(PacketReceiveEvent, sourceAddress) == 4);
static_assert(offsetof(PacketReceiveEvent, data) == 20);
static_assert(sizeof(PacketReceiveEvent) == 20 + MaxPacketDataSize);

static_assert(sizeof(TimeEvent) == 8);
static_assert(offsetof(TimeEvent, elapsedTime) == 4);

static_assert(sizeof(QuitEvent) == 4);

static_assert(offsetof(ConsoleEvent, data) == 4);

static_assert(offsetof(ConnectedReceiveEvent, tag) == 4);
static_assert(offsetof(ConnectedReceiveEvent, data) == 8);

static_assert(sizeof(ConnectedAcceptEvent) == 28);
static_assert(offsetof(ConnectedAcceptEvent, portTag) == 4);
static_assert(offsetof(ConnectedAcceptEvent, connectionTag) == 8);
static_assert(offsetof(ConnectedAcceptEvent, address) == 12);

static_assert(sizeof(ConnectedNotifyEvent) == 12);
static_assert(offsetof(ConnectedNotifyEvent, state) == 4);
static_assert(offsetof(ConnectedNotifyEvent, tag) == 8);
#pragma GCC diagnostic pop
