// Prints the script interface as class declarations with documentation
// comments, for a documentation generator reading the console log.
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "console/dynamicTypes.h"

namespace {

// Entry kinds are compared by their numeric order below, so the enumerators from
// ScriptFunctionType to BoolCallbackType must stay contiguous.
typedef Namespace::Entry Entry;

// Group markers alternately open and close a group, across namespaces and
// calls alike.
bool gGroupOpen = false;

// The entry type indexes the table directly, so the order of the names must follow the
// enumerators. A type outside the range, such as the -1 printEntryList uses for an overload
// without an implementation, gives "unknown_overload".
const char* typeName(S32 type) {
  static const char* const kNames[] = {"Script", "string", "int", "float", "void", "bool"};
  return type >= 0 && type <= Entry::BoolCallbackType ? kNames[type] : "unknown_overload";
}

// Splits a usage text into the argument list and the description.
void splitUsage(const char* usage, const char* fnName, std::string& args, std::string& desc) {
  std::string_view u(usage ? usage : "");
  args.clear();
  desc.clear();
  // The list ends at the first ')' after the opening one, so nested parentheses cut it short.
  // "(string path) Deletes it." gives the arguments "string path" and the description " Deletes
  // it.", leading blank included. Without a ')' the rest becomes arguments and the description
  // stays empty.
  auto takeFrom = [&](size_t open) {
    size_t close = u.find(')', open);
    if (close == std::string_view::npos) {
      args = u.substr(open + 1);
    } else {
      args = u.substr(open + 1, close - open - 1);
      desc = u.substr(close + 1);
    }
  };
  size_t first = u.find_first_not_of(' ');
  size_t open = u.find('(');
  size_t close = u.find(')');
  // The tests run from the surest form to the weakest: a text starting with '(', then one with a
  // parenthesis pair after a '.', then one naming the function before its '('. Anything else is
  // pure description: for getSize, "Returns the size (in bytes)" keeps its parentheses because the
  // name does not occur in it.
  if (first != std::string_view::npos && u[first] == '(') {
    takeFrom(first);
  } else if (size_t dot = u.find('.'); dot != std::string_view::npos && u.find('(', dot) != std::string_view::npos &&
                                       u.find(')', u.find('(', dot)) != std::string_view::npos) {
    takeFrom(open);
  } else if (size_t at = u.find(fnName); open != std::string_view::npos && close != std::string_view::npos &&
                                         at != std::string_view::npos && at < open && open < close) {
    takeFrom(open);
  } else {
    desc = u;
  }
  if (args.size() > 1023) args.resize(1023);
}

void printDeclaration(const char* type, const char* name, const char* usage) {
  std::string args, desc;
  splitUsage(usage, name, args, desc);
  // A usage such as "foo(int a);" leaves ";" as its description, which is no documentation, so
  // only the declaration is printed.
  if (!desc.empty() && desc[0] != ';') Con::printf("   /*! %s */", desc.c_str());
  Con::printf("   virtual %s %s(%s) {}", type, name, args.c_str());
}

// The marker itself does not say whether it opens or closes; gGroupOpen decides. Name and usage
// are read only when opening, and a missing partner would swap the meaning of the markers that
// follow.
void printGroupMarker(const Entry* e) {
  if (!gGroupOpen) {
    Con::printf("%s", "");
    Con::printf("   /*! @name %s", e->cb.mGroupName);
    if (e->mUsage) {
      Con::printf("   ");
      Con::printf("   %s", e->mUsage);
    }
    Con::printf("   @{ */");
  } else {
    Con::printf("   /// @}");
    Con::printf("%s", "");
  }
  gGroupOpen = !gGroupOpen;
}

// Entries come out in list order, which keeps functions between the markers of their group. With
// dumpEngine off, markers are skipped before they reach printGroupMarker, so the open state does
// not move.
void printEntryList(Namespace* ns, bool dumpScript, bool dumpEngine) {
  for (Entry* e = ns->mEntryList; e; e = e->mNext) {
    if (e->mType == Entry::ScriptFunctionType) {
      if (dumpScript) printDeclaration(typeName(e->mType), e->mFunctionName, e->mUsage);
    } else if (e->mType > Entry::ScriptFunctionType && e->mType <= Entry::BoolCallbackType) {
      if (dumpEngine) printDeclaration(typeName(e->mType), e->mFunctionName, e->mUsage);
    } else if (e->mType == Entry::OverloadMarker) {
      if (!dumpEngine) continue;
      // An overload marker carries the shared usage text but no return type. The type is borrowed
      // from the first function of that name in the same namespace; -1 remains when there is none.
      S32 type = -1;
      for (Entry* other = ns->mEntryList; other; other = other->mNext)
        if (other->mType >= Entry::ScriptFunctionType && strcmp(other->mFunctionName, e->cb.mGroupName) == 0) {
          type = other->mType;
          break;
        }
      printDeclaration(typeName(type), e->cb.mGroupName, e->mUsage);
    } else if (e->mType == Entry::GroupMarker) {
      if (dumpEngine) printGroupMarker(e);
    } else {
      // Printed whatever the two flags say, so an unexpected type shows up in the log.
      Con::printf("   // got an unknown thing?? %d", e->mType);
    }
  }
}

// Looks at the namespace's own list, not at its parents. With script false, anything but a script
// function counts, markers included.
bool hasOwnEntry(Namespace* ns, bool script) {
  for (Entry* e = ns->mEntryList; e; e = e->mNext)
    if ((e->mType == Entry::ScriptFunctionType) == script) return true;
  return false;
}

// The keyword after a usage line's first '@' (or '\' without one).
std::string_view lineKeyword(std::string_view line) {
  size_t at = line.find('@');
  if (at == std::string_view::npos) at = line.find('\\');
  if (at == std::string_view::npos) return {};
  // Five characters are the length of "field", the one keyword compared against. A shorter rest of
  // the line gives a shorter view and simply does not match.
  return line.substr(at + 1, 5);
}

void printClassHeader(Namespace* ns) {
  if (const char* usage = ns->getUsage()) {
    Con::printf("/*!");
    std::string_view u(usage);
    // Field lines are held back here because printUsageFields prints them as members. After
    // "@field int x Width", a following line "in pixels" is dropped too, until a line such as
    // "@note ..." clears the flag.
    bool inField = false;  // lines without a keyword belong to the last one
    for (;;) {
      size_t nl = u.find('\n');
      std::string_view line = u.substr(0, nl);
      if (line.find_first_of("@\\") != std::string_view::npos) inField = lineKeyword(line) == "field";
      // The view points into the whole usage text and has no terminator of its own, hence the
      // explicit length.
      if (!inField) Con::printf("%.*s", int(line.size()), line.data());
      if (nl == std::string_view::npos) break;
      u.remove_prefix(nl + 1);
    }
    Con::printf(" */");
  }
  if (ns->mParent)
    Con::printf("class  %s : public %s {", ns->mName, ns->mParent->mName ? ns->mParent->mName : "");
  else
    Con::printf("class  %s {", ns->mName);
  Con::printf("  public:");
}

void printClassFields(AbstractClassRep* rep) {
  for (const AbstractClassRep::Field& f : rep->getFieldList()) {
    // Empty documentation is treated like none, so no blank paragraph is printed for it.
    const char* docs = f.pFieldDocs && *f.pFieldDocs ? f.pFieldDocs : nullptr;
    // Field groups have separate start and end types, so they need no open state as function
    // groups do.
    if (f.type == AbstractClassRep::StartGroupFieldType) {
      Con::printf("%s", "");
      Con::printf("   /*! @name %s", f.pGroupname ? f.pGroupname : "");
      if (docs) {
        Con::printf("   ");
        Con::printf("   %s", docs);
      }
      Con::printf("   @{ */");
    } else if (f.type == AbstractClassRep::EndGroupFieldType) {
      Con::printf("   /// @}");
      Con::printf("%s", "");
    } else if (f.type == AbstractClassRep::DepricatedFieldType) {
      Con::printf("   /*!");
      if (docs) {
        Con::printf("   %s", docs);
        Con::printf("   ");
      }
      Con::printf("   @deprecated This member is deprecated, which means that its value is always undefined.");
      Con::printf("    */");
      // The word "deprecated" stands where the type name would be, as this pseudo type is not
      // looked up.
      Con::printf("   %s %s;", "deprecated", f.pFieldname);
    } else {
      Con::printf("   /*!");
      if (docs) {
        Con::printf("   %s", docs);
        Con::printf("   ");
      }
      Con::printf("    */");
      ConsoleBaseType* type = ConsoleBaseType::getType(f.type);
      Con::printf("   %s %s;", type ? type->getTypeClassName() : "<unknown>", f.pFieldname);
    }
  }
}

// Members documented in the usage text with "@field type name description".
void printUsageFields(const char* usage) {
  if (!usage) return;
  const char* p = usage;
  for (;;) {
    const char* at = strstr(p, "@field");
    const char* bs = strstr(p, "\\field");
    // Takes whichever spelling comes first, so members keep their order in the text even when both
    // are mixed. If neither is left, this yields null and the loop ends.
    if (!at || (bs && bs < at)) at = bs;
    if (!at) return;
    // Both spellings are six characters long. The separator after them is skipped only if the text
    // goes on, so p never passes the terminator.
    p = at + 6;
    if (*p) ++p;
    // Type and name: up to the second blank.
    const char* memberStart = p;
    int blanks = 0;
    bool bad = false;
    while (*p && blanks < 2) {
      // A line break before the second blank, or more than 255 characters, drops the tag, and the
      // search resumes from here. The end of the text is accepted instead, giving a member with an
      // empty description.
      if (*p == '\n' || p - memberStart > 255) {
        bad = true;
        break;
      }
      // Stops on the second blank without consuming it: "int count The total" gives the member
      // "int count".
      if (*p == ' ' && ++blanks == 2) break;
      ++p;
    }
    if (bad) continue;
    std::string member(memberStart, size_t(p - memberStart));
    if (*p == ' ') ++p;
    const char* descEnd = p;
    while (*descEnd && *descEnd != '@' && *descEnd != '\\') ++descEnd;
    std::string desc(p, std::min(size_t(descEnd - p), size_t(1023)));
    // Continues at the '@' or '\' that ended the description, so a field tag there is found next.
    // Text cut off by the 1023 limit is not scanned again.
    p = descEnd;
    Con::printf("   /*!");
    Con::printf("   %s", desc.c_str());
    Con::printf("    */");
    Con::printf("   %s;", member.c_str());
  }
}

void printNamespace(Namespace* ns, bool dumpScript, bool dumpEngine) {
  // A namespace with neither entries nor a class is printed only for its place in the hierarchy,
  // so without a parent there is nothing to print.
  if (!ns->mEntryList && !ns->mClassRep) {
    if (!ns->mParent) return;
    Con::printf("/// Stub class");
    Con::printf("/// ");
    Con::printf("/// @note This is a stub class to ensure a proper class hierarchy. No ");
    Con::printf("///       information was available for this class.");
    Con::printf("class  %s : public %s {", ns->mName, ns->mParent->mName ? ns->mParent->mName : "");
    Con::printf("  public:");
    Con::printf("};");
    Con::printf("%s", "");
    return;
  }
  printClassHeader(ns);
  printEntryList(ns, dumpScript, dumpEngine);
  if (dumpEngine && ns->mClassRep) printClassFields(ns->mClassRep);
  if (dumpScript) printUsageFields(ns->getUsage());
  Con::printf("};");
  Con::printf("%s", "");
}

// argv[0] is the function's own name, so index 1 is the first script argument. An omitted flag
// counts as true.
bool docFlagArg(S32 argc, const char** argv, S32 index) { return argc <= index || consoleTextToBool(argv[index]); }

}  // namespace

ConsoleFunction(dumpConsoleFunctions, void, 0, 2,
                "(bool dumpScript=true, bool dumpEngine=true) Prints the global functions as a declaration.") {
  bool dumpScript = docFlagArg(argc, argv, 1);
  bool dumpEngine = docFlagArg(argc, argv, 2);
  Con::printf("namespace Global {");
  std::set<Namespace*> seen;  // a chain never loops, but stay safe
  // The lists along the parent chain share one block and are not merged, so a name defined in two
  // of them is printed twice.
  for (Namespace* ns = Namespace::global(); ns && seen.insert(ns).second; ns = ns->mParent)
    printEntryList(ns, dumpScript, dumpEngine);
  Con::printf("};");
  Con::printf("%s", "");
}

ConsoleFunction(dumpConsoleClasses, void, 0, 2,
                "(bool dumpScript=true, bool dumpEngine=true) Prints every class and script namespace.") {
  bool dumpScript = docFlagArg(argc, argv, 1);
  bool dumpEngine = docFlagArg(argc, argv, 2);
  Namespace::trashCache();

  // Parents before their children.
  std::set<Namespace*> visited;
  std::vector<Namespace*> order;
  for (Namespace* ns = Namespace::getFirst(); ns; ns = ns->mNext) {
    std::vector<Namespace*> chain;
    // Climbs from child to parent and stops at a namespace already handled, whose ancestors were
    // handled with it. For C under B under A the chain is C, B, A and is appended reversed as A,
    // B, C; a later D under B adds just D. Packages are marked and climbed through, but not
    // listed.
    for (Namespace* walk = ns; walk && !visited.count(walk); walk = walk->mParent) {
      visited.insert(walk);
      if (!walk->mPackage) chain.push_back(walk);
    }
    order.insert(order.end(), chain.rbegin(), chain.rend());
  }

  for (Namespace* ns : order) {
    // printClassHeader passes the name straight to %s, so unnamed namespaces must not get that
    // far.
    if (!ns->mName) continue;
    // With one kind switched off, a namespace needs an entry of the other kind. Stubs have no
    // entries and therefore appear only when both flags are on.
    if (!dumpScript && !hasOwnEntry(ns, false)) continue;
    if (!dumpEngine && !hasOwnEntry(ns, true)) continue;
    printNamespace(ns, dumpScript, dumpEngine);
  }
}
