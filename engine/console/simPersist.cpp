#include "console/simPersist.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/scan.h"
#include "console/scriptPath.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "core/wholeFile.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"
#include "platform/platformString.h"
#include "platform/threads/mutex.h"

namespace Sim {
const char* const ObjectWriteBegin = "//--- OBJECT WRITE BEGIN ---";
const char* const ObjectWriteEnd = "//--- OBJECT WRITE END ---";
}  // namespace Sim

namespace {
// Nesting of sets in one write or read; deeper trees are refused.
constexpr U32 MaxDepth = 256;
thread_local U32 gWriteDepth = 0;
thread_local U32 gReadDepth = 0;

struct PersistDepthGuard {
  U32& depth;
  explicit PersistDepthGuard(U32& d) : depth(d) { ++depth; }
  ~PersistDepthGuard() { --depth; }
};

void writeText(Stream& stream, const std::string& text) { stream.write(U32(text.size()), text.data()); }
void writeTabs(Stream& stream, U32 tabStop) {
  for (U32 i = 0; i < tabStop; i++) stream.write(3, "   ");
}


std::string escaped(const char* value) {
  // "\c0" at the start of a string reads back with a byte in front of it
  // (the mark that keeps a literal from passing for a tagged string); the
  // hex form reads back as the one byte.
  const bool tagByte = value[0] == 1;
  std::string out(strlen(value) * 4 + 1, '\0');  // at most four characters per byte
  expandEscape(out.data(), value + (tagByte ? 1 : 0));
  out.resize(strlen(out.c_str()));
  return tagByte ? "\\x01" + out : out;
}

// A field name as the script reader takes it back: a keyword (a name that
// was interned in lower case, "if" for "If") is written with a capital
// first letter, which names the same field and is no keyword.
std::string fieldNameText(const char* name) {
  if (CSIsPlainName(name) || !*name) return name;
  std::string capital = name;
  capital[0] = char(toupper((unsigned char)capital[0]));
  return CSIsPlainName(capital.c_str()) ? capital : std::string();
}

bool isFieldNameChar(char c) { return isalnum((unsigned char)c) || c == '_'; }

// A dynamic field's line as the script reader runs it back into the same
// field: "name = value;" for a name the reader takes; another name that
// begins like one is written as its first characters with the rest as the
// index text, which the field's key is made of ("two words" as
// two[" words"]); the first characters must name no static field of the
// class, which would take the value instead. Empty when no such form
// exists: a name that begins with no letter, or one too long to be built
// from a name and an index (256 characters or more).
std::string dynamicFieldLine(AbstractClassRep* rep, StringTableEntry name, const char* value) {
  const std::string valueText = " = \"" + escaped(value) + "\";\r\n";
  const std::string plain = fieldNameText(name);
  if (!plain.empty()) return plain + valueText;
  const size_t length = strlen(name);
  if (length >= 256) return std::string();
  size_t head = 0;
  while (head < length && isFieldNameChar(name[head])) head++;
  for (size_t n = head; n > 0; n--) {
    const std::string first(name, n);
    if (!CSIsPlainName(first.c_str())) continue;
    if (rep && rep->findField(StringTable->insert(first.c_str()))) continue;
    return first + "[\"" + escaped(name + n) + "\"]" + valueText;
  }
  return std::string();
}

// Stream texts hold at most 255 bytes: a longer one is cut, and said so.
void writeStreamText(Stream* stream, const SimObject* object, const char* what, const char* text) {
  const size_t length = strlen(text);
  if (length > 255)
    Con::warnf("SimObject::writeObject - object %s: %s is %zu bytes long; the object stream keeps its first 255.",
               object->getIdString(), what, length);
  stream->writeString(text);
}

bool isPersistMarker(const AbstractClassRep::Field& f) {
  return f.type == AbstractClassRep::StartGroupFieldType || f.type == AbstractClassRep::EndGroupFieldType ||
         f.type == AbstractClassRep::DepricatedFieldType;
}

// Reads one length-prefixed string, refusing one longer than the bytes left.
bool readStreamString(Stream* stream, char buf[256]) {
  U8 len = 0;
  buf[0] = 0;
  if (!stream->read(&len)) return false;
  U32 pos = stream->getPosition(), size = stream->getStreamSize();
  if (pos > size || size - pos < len) return false;
  if (!stream->read(len, buf)) return false;
  buf[len] = 0;
  return stream->getPosition() == pos + len;
}

bool persistBytesLeft(Stream* stream, U64 needed) {
  U32 pos = stream->getPosition(), size = stream->getStreamSize();
  return pos <= size && U64(size - pos) >= needed;
}

// Writes a whole file through the core's safe replacement, so a failed write
// leaves the old file as it was.
bool writeFileSafely(const char* path, const char* caller, const std::function<bool(Stream&)>& body) {
  SafeFile file;
  if (!file.open(path, caller)) return false;
  return file.commit(body(file.stream()));
}

// The file's lines (CR, LF or CR LF end one); false when it cannot be read,
// with refused set (and the error printed) when it is too large to read.
bool readLines(const char* path, std::vector<std::string>& lines, bool& refused) {
  refused = false;
  WholeFile::Text whole;
  if (!WholeFile::readFile(path, whole, "SimObject::save", refused)) return false;
  const std::string text(whole.c_str(), whole.size);
  whole = WholeFile::Text();
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) {
      lines.push_back(text.substr(i));
      break;
    }
    lines.push_back(text.substr(i, end - i));
    i = end + 1;
    if (text[end] == '\r' && i < text.size() && text[i] == '\n') i++;
  }
  return true;
}

// Lines of a file the resource manager knows (for a name mapped into the
// per-user folder, the shipped original). A missing file has none.
// False when the file is too large to read (the error printed).
bool readShippedLines(const char* name, std::vector<std::string>& lines) {
  if (!ResourceManager || !*name) return true;
  std::string rel = name;
  while (rel.size() > 1 && rel[0] == '/' && rel[1] == '/') rel.erase(0, 1);
  ResourceObject* obj = ResourceManager->find(rel.c_str());
  if (!obj) return true;
  std::string full = obj->getFullPath();
  bool refused = false;
  readLines(full.c_str(), lines, refused);
  return !refused;
}
}  // namespace

//-----------------------------------------------------------------------------
// Script text

bool SimObject::writeField(StringTableEntry fieldName, const char* value) {
  if (!value || !*value) return false;
  return fieldName != StringTable->insert("parentGroup");
}

void SimObject::writeFields(Stream& stream, U32 tabStop) {
  AbstractClassRep* rep = getClassRep();
  if (rep) {
    for (const AbstractClassRep::Field& f : rep->getFieldList()) {
      if (isPersistMarker(f)) continue;
      for (S32 j = 0; j < f.elementCount; j++) {
        std::string index = std::to_string(j);
        const char* got = getDataField(f.pFieldname, f.elementCount > 1 ? index.c_str() : nullptr);
        if (!got) continue;
        std::string value = got;
        if (!writeField(f.pFieldname, value.c_str())) continue;
        if (f.type == TypeFilename) {
          char collapsed[1024];
          Con::collapseScriptFilename(collapsed, sizeof(collapsed), value.c_str());
          value = collapsed;
        }
        writeTabs(stream, tabStop);
        std::string line = f.pFieldname;
        if (f.elementCount > 1) line += "[" + index + "]";
        writeText(stream, line + " = \"" + escaped(value.c_str()) + "\";\r\n");
      }
    }
  }
  if (!mFieldDictionary || !mCanSaveFieldDictionary) return;
  std::vector<SimFieldDictionary::Entry*> entries;
  for (U32 b = 0; b < SimFieldDictionary::HashTableSize; b++)
    for (SimFieldDictionary::Entry* e = mFieldDictionary->bucket(b); e; e = e->next) {
      if (rep && rep->findField(e->slotName)) continue;
      if (!writeField(e->slotName, e->text())) continue;
      entries.push_back(e);
    }
  // In name order, so that the file and the warnings come out the same every time.
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return strcasecmp(a->slotName, b->slotName) < 0; });
  // A name the script reader cannot take would stop the file from loading:
  // such fields are left out, and said so once for the object.
  std::string leftOut;
  for (SimFieldDictionary::Entry* e : entries) {
    const std::string line = dynamicFieldLine(rep, e->slotName, e->text());
    if (line.empty()) {
      // A name is shown whole up to 64 characters.
      const std::string shown = strlen(e->slotName) > 64 ? std::string(e->slotName, 61) + "..." : e->slotName;
      leftOut += (leftOut.empty() ? "\"" : ", \"") + escaped(shown.c_str()) + "\"";
      continue;
    }
    writeTabs(stream, tabStop + 1);
    writeText(stream, line);
  }
  if (!leftOut.empty())
    Con::warnf("SimObject::writeFields - %s: dynamic fields no script can set by name, not written: %s.",
               escaped(getName() ? getName() : getClassName()).c_str(), leftOut.c_str());
}

void SimObject::write(Stream& stream, U32 tabStop, U32 flags) {
  PersistDepthGuard guard(gWriteDepth);
  if (gWriteDepth > MaxDepth) {
    Con::errorf("SimObject::write - objects nested deeper than %u; the rest is left out.", MaxDepth);
    return;
  }
  SimSet* set = dynamic_cast<SimSet*>(this);
  bool selectedOnly = (flags & SelectedOnly) != 0;
  if (selectedOnly && !isSelected()) {
    // Selected members of an unselected set still appear, at its level.
    if (set) {
      set->mutex()->lock();
      for (U32 i = 0; i < set->size(); i++) (*set)[i]->write(stream, tabStop, flags);
      set->mutex()->unlock();
    }
    return;
  }
  writeTabs(stream, tabStop);
  const char* name = getName() ? getName() : "";
  std::string nameText = !*name || CSIsPlainName(name) ? name : std::string(1, '"').append(escaped(name)).append(1, '"');
  writeText(stream, std::string("new ") + getClassName() + "(" + nameText + ") {\r\n");
  writeFields(stream, tabStop + 1);
  if (set) {
    set->mutex()->lock();
    if (set->size()) stream.write(2, "\r\n");
    for (U32 i = 0; i < set->size(); i++) (*set)[i]->write(stream, tabStop + 1, flags);
    set->mutex()->unlock();
  }
  writeTabs(stream, tabStop);
  stream.write(4, "};\r\n");
}

bool SimObject::save(const char* path, bool selectedOnly) {
  if (!path || !*path) return false;
  std::vector<std::string> old;
  // A per-user copy that does not exist yet starts from the shipped file.
  // One too large to read is kept as it is.
  bool refused = false;
  if (!readLines(path, old, refused)) {
    if (refused) return false;
    const char* prefs = getPrefsPath();
    size_t n = prefs ? strlen(prefs) : 0;
    if (n && !strncmp(path, prefs, n) && path[n] == '/' && !readShippedLines(path + n + 1, old)) return false;
  }
  size_t begin = old.size(), end = old.size();
  for (size_t i = 0; i < old.size(); i++)
    if (old[i] == Sim::ObjectWriteBegin) {
      begin = i;
      break;
    }
  if (begin < old.size()) {
    for (size_t i = begin + 1; i < old.size(); i++)
      if (old[i] == Sim::ObjectWriteEnd) {
        end = i;
        break;
      }
    // Without an END marker the rest of the file would be lost.
    if (end == old.size()) {
      Con::errorf("SimObject::save - %s has \"%s\" without \"%s\"; the file is left unchanged.", path,
                  Sim::ObjectWriteBegin, Sim::ObjectWriteEnd);
      return false;
    }
  }
  std::string p = path;
  size_t lastSlash = p.rfind('/'), firstSlash = p.find('/');
  Con::setVariable("$DocRoot", lastSlash == std::string::npos ? "" : p.substr(0, lastSlash + 1).c_str());
  Con::setVariable("$ModRoot", firstSlash == std::string::npos ? "" : p.substr(0, firstSlash + 1).c_str());
  bool ok = writeFileSafely(path, "SimObject::save", [&](Stream& s) {
    for (size_t i = 0; i < begin; i++) writeText(s, old[i] + "\r\n");
    writeText(s, std::string(Sim::ObjectWriteBegin) + "\r\n");
    write(s, 0, selectedOnly ? SelectedOnly : 0);
    writeText(s, std::string(Sim::ObjectWriteEnd) + "\r\n");
    for (size_t i = end + 1; i < old.size(); i++) writeText(s, old[i] + "\r\n");
    return true;
  });
  Con::setVariable("$DocRoot", "");
  Con::setVariable("$ModRoot", "");
  return ok;
}

//-----------------------------------------------------------------------------
// Object streams

bool SimObject::writeObject(Stream* stream) {
  PersistDepthGuard guard(gWriteDepth);
  if (gWriteDepth > MaxDepth) {
    Con::errorf("SimObject::writeObject - objects nested deeper than %u.", MaxDepth);
    return false;
  }
  // Only the filters the object's buildFilterList adds now count. Its
  // script may delete this object or any other: the record then fails.
  SimObjectPtr<SimObject> self(this);
  clearFieldFilters();
  buildFilterList();
  if (!self) {
    Con::errorf("SimObject::writeObject - an object was deleted while it was being written.");
    return false;
  }
  writeStreamText(stream, this, "the name", getName() ? getName() : "");
  U32 countPos = stream->getPosition();
  U32 count = 0;
  stream->write(count);
  if (AbstractClassRep* rep = getClassRep())
    for (const AbstractClassRep::Field& f : rep->getFieldList()) {
      if (isPersistMarker(f) || isFieldFiltered(f.pFieldname)) continue;
      const char* value = f.elementCount > 1 ? "" : getDataField(f.pFieldname, nullptr);
      stream->writeString(f.pFieldname);
      writeStreamText(stream, this, f.pFieldname, value ? value : "");
      count++;
    }
  if (mFieldDictionary && mCanSaveFieldDictionary)
    for (U32 b = 0; b < SimFieldDictionary::HashTableSize; b++)
      for (SimFieldDictionary::Entry* e = mFieldDictionary->bucket(b); e; e = e->next) {
        if (isFieldFiltered(e->slotName)) continue;
        writeStreamText(stream, this, "a field name", e->slotName);
        writeStreamText(stream, this, e->slotName, e->text());
        count++;
      }
  U32 endPos = stream->getPosition();
  stream->setPosition(countPos);
  stream->write(count);
  stream->setPosition(endPos);

  SimSet* set = dynamic_cast<SimSet*>(this);
  if (!set) return true;
  // Each member's buildFilterList runs script: the members are held as
  // they were when the count was written, and one deleted meanwhile (or
  // the set itself) fails the record.
  std::vector<SimObjectPtr<SimObject>> members;
  set->mutex()->lock();
  members.reserve(set->size());
  for (U32 i = 0; i < set->size(); i++) members.emplace_back((*set)[i]);
  set->mutex()->unlock();
  stream->write(U32(members.size()));
  const auto lost = [] {
    Con::errorf("SimObject::writeObject - an object was deleted while it was being written.");
    return false;
  };
  for (const SimObjectPtr<SimObject>& member : members) {
    if (!member || !self) return lost();
    stream->writeString(member->getClassName());
    if (!member->writeObject(stream)) return false;
  }
  // The last member's script may have deleted the set.
  return self ? true : lost();
}

bool SimObject::readObject(Stream* stream) {
  char buf[256];
  if (!readStreamString(stream, buf)) return false;
  StringTableEntry name = StringTable->insert(buf, true);
  U32 count = 0;
  if (!stream->read(&count)) return false;
  // Every pair takes at least two bytes.
  if (!persistBytesLeft(stream, U64(count) * 2)) {
    Con::errorf("SimObject::readObject - field count %u is more than the stream holds.", count);
    return false;
  }
  if (*name) assignName(name);
  // A field's set hook may run script (a "parentGroup" puts the object in
  // a group, whose callbacks may delete the group with it).
  SimObjectPtr<SimObject> self(this);
  for (U32 i = 0; i < count; i++) {
    char field[256], value[256];
    if (!readStreamString(stream, field) || !readStreamString(stream, value)) return false;
    setDataField(StringTable->insert(field), nullptr, StringTable->insert(value));
    if (!self) return false;
  }

  SimSet* set = dynamic_cast<SimSet*>(this);
  if (!set) return true;
  U32 members = 0;
  if (!stream->read(&members)) return false;
  // A member takes at least a class name byte, a name byte and a count.
  if (!persistBytesLeft(stream, U64(members) * 6)) {
    Con::errorf("SimObject::readObject - member count %u is more than the stream holds.", members);
    return false;
  }
  for (U32 i = 0; i < members; i++) {
    SimObject* member = Sim::restoreObjectStream(stream);
    if (!member) return false;
    set->addObject(member);
    if (!self) return false;
  }
  return true;
}

namespace Sim {
SimObject* restoreObjectStream(Stream* stream) {
  if (!stream) return nullptr;
  PersistDepthGuard guard(gReadDepth);
  if (gReadDepth > MaxDepth) {
    Con::errorf("Sim::restoreObjectStream - objects nested deeper than %u.", MaxDepth);
    return nullptr;
  }
  char buf[256];
  if (!readStreamString(stream, buf)) {
    Con::errorf("Sim::restoreObjectStream - the stream ends before a class name.");
    return nullptr;
  }
  StringTableEntry className = StringTable->insert(buf, true);
  ConsoleObject* created = *className ? ConsoleObject::create(className) : nullptr;
  if (!created) {
    Con::errorf("Sim::restoreObjectStream - Could not create object of class \"%s\"", className);
    return nullptr;
  }
  SimObject* object = dynamic_cast<SimObject*>(created);
  if (!object) {
    Con::errorf("Sim::restoreObjectStream - Object of class \"%s\" is not a SimObject", className);
    delete created;
    return nullptr;
  }
  // Script run while it is read may delete it (readObject then fails).
  SimObjectPtr<SimObject> held(object);
  if (!object->readObject(stream)) {
    if (!held) return nullptr;
    // Members restored so far are registered: remove them with the object.
    if (SimSet* set = dynamic_cast<SimSet*>(object))
      while (held && set->size()) {
        SimObjectPtr<SimObject> member = (*set)[set->size() - 1];
        set->removeObject(member);
        if (member) member->deleteObject();
      }
    if (held) delete object;
    return nullptr;
  }
  object->registerObject();
  return held;
}

bool saveObjectStream(SimObject* object, Stream* stream) {
  if (!object || !stream) return false;
  stream->writeString(object->getClassName());
  return object->writeObject(stream);
}
}  // namespace Sim

//-----------------------------------------------------------------------------
// Script functions

ConsoleMethod(SimObject, save, bool, 1, 2, "(fileName, [selectedOnly]) Writes the object as script text into the file.") {
  char expanded[1024];
  if (!Con::expandScriptPath(expanded, sizeof(expanded), argv[2]) || !expanded[0]) return false;
  const char* path = getPrefsPath(expanded);
  if (!path || !*path) return false;
  return object->save(path, argc > 3 && Platform::atob(argv[3]));
}

ConsoleMethod(SimObject, addFieldFilter, void, 1, 1, "(fieldName) Leaves the field out of object streams.") {
  object->addFieldFilter(argv[2]);
}

ConsoleMethod(SimObject, removeFieldFilter, void, 1, 1, "(fieldName) Writes the field to object streams again.") {
  object->removeFieldFilter(argv[2]);
}

ConsoleFunction(saveObject, bool, 2, 2, "(object, fileName) Writes the object to a file as an object stream.") {
  SimObject* object = Sim::findObject(argv[1]);
  if (!object) return false;
  char expanded[1024];
  if (!Con::expandScriptPath(expanded, sizeof(expanded), argv[2]) || !expanded[0]) return false;
  // The resource manager's write path takes no bare file names.
  if (!strchr(expanded, '/')) return false;
  bool result = false;
  // A record that fails leaves the file as it was.
  bool written = writeFileSafely(expanded, "saveObject", [&](Stream& s) {
    result = Sim::saveObjectStream(object, &s);
    return result;
  });
  return written && result;
}

ConsoleFunction(loadObject, S32, 1, 1, "(fileName) Creates an object from an object stream file; its id, or 0.") {
  char expanded[1024];
  if (!ResourceManager || !Con::expandScriptPath(expanded, sizeof(expanded), argv[1]) || !expanded[0]) return 0;
  Stream* stream = ResourceManager->openStream(expanded);
  if (!stream) return 0;
  SimObject* object = Sim::restoreObjectStream(stream);
  ResourceManager->closeStream(stream);
  return object ? S32(object->getId()) : 0;
}
