/*
 * Turns compiled script code into text by walking its words from the start, looking up each
 * opcode's operand letters and reading the words each letter calls for. One position moves forward
 * through the whole walk, so an operand letter that reads too few or too many words shifts
 * everything listed after it. The end of the last declared function is carried along to choose
 * between function and global tables.
 */
#include "disassembler.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/opcodes.h"

namespace corvex::test {

namespace {

std::string stringAt(const std::string& table, U64 offset) {
  if (offset >= table.size()) return "<bad offset>";
  const char* text = table.c_str() + offset;
  // Room for four output characters per input byte plus the final NUL: a text of 3 bytes gets 13.
  std::vector<char> buf(strlen(text) * 4 + 1);
  expandEscape(buf.data(), text);
  std::string out = "\"";
  out += buf.data();
  out += '"';
  return out;
}

// The word is the address of an interned name, so it has meaning only in the process that interned
// it. Zero gives "-", which keeps a missing name apart from an empty one.
std::string name(U64 word) {
  if (!word) return "-";
  // Interned names keep the spelling first interned in this run.
  std::string out = reinterpret_cast<const char*>(uintptr_t(word));
  if (out.empty()) return "\"\"";
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// Appends " word"; GCC 12 at -O3 misreads the `" " + string` temporaries.
void addWord(std::string& line, const std::string& word) {
  line += ' ';
  line += word;
}

}  // namespace

std::string disassemble(const Compiler::CompiledScript& script) {
  const auto& code = script.code;
  std::string out;
  U64 functionEnd = 0;
  size_t ip = 0;
  char buf[512];
  while (ip < code.size()) {
    size_t start = ip;
    U64 op = code[ip++];
    // Must come before the table lookup. Only this word is consumed, so the listing resumes at the
    // next one.
    if (op >= Compiler::OP_Invalid) {
      snprintf(buf, sizeof(buf), "%04zu  <bad opcode %llu>\n", start, (unsigned long long)op);
      out += buf;
      continue;
    }
    const Compiler::OpcodeInfo& info = Compiler::gOpcodeInfo[op];
    // Decided by the start, before operands are read: a declaration at 0 with target 20 uses the
    // global tables itself, later instructions starting below 20 use the function's, and 20 is
    // global again.
    bool inFunction = start < functionEnd;
    const std::string& strings = inFunction ? script.functionStrings : script.globalStrings;
    const std::vector<F64>& floats = inFunction ? script.functionFloats : script.globalFloats;
    snprintf(buf, sizeof(buf), "%04zu  %s", start, info.name);
    std::string line = buf;
    bool truncated = false;
    auto next = [&](U64& word) {
      if (ip >= code.size()) {
        truncated = true;
        return false;
      }
      word = code[ip++];
      return true;
    };
    for (const char* kind = info.operands; *kind && !truncated; ++kind) {
      U64 word = 0, cache = 0;
      switch (*kind) {
        case 'N':
          // The second word is read only to step over it.
          if (next(word) && next(cache)) addWord(line, name(word));
          break;
        case 'T':
          if (next(word)) {
            line += " @";
            line += std::to_string(word);
            if (op == Compiler::OP_DeclareFunction) functionEnd = word;
          }
          break;
        case 'S':
          if (next(word)) addWord(line, stringAt(strings, word));
          break;
        case 'F':
          if (next(word)) {
            if (word < floats.size()) {
              snprintf(buf, sizeof(buf), " %g", floats[word]);
              line += buf;
            } else {
              line += " <bad index>";
            }
          }
          break;
        case 'P':
          // A count, then two words per entry with the name first, so a count of 2 takes five
          // words. A count that is too large stops at the end of the code.
          if (next(word)) {
            addWord(line, std::to_string(word));
            for (U64 i = 0; i < word && !truncated; ++i)
              if (next(cache) && next(cache)) addWord(line, name(code[ip - 2]));
          }
          break;
        default:
          if (next(word)) addWord(line, std::to_string(word));
          break;
      }
    }
    if (truncated) line += " <truncated>";
    out += line;
    out += '\n';
  }
  out += "lines:";
  for (size_t i = 0; i + 1 < script.lineBreakPairs.size(); i += 2) {
    addWord(out, std::to_string(script.lineBreakPairs[i]));
    out += '@';
    out += std::to_string(script.lineBreakPairs[i + 1]);
  }
  out += "\n";
  return out;
}

}  // namespace corvex::test
