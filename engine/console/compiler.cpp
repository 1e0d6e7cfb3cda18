// Code generation: tables and the two passes over the syntax tree. Every
// precompile returns exactly the number of words its compile writes for the
// same wanted type; jump targets rely on it. Both take instruction sizes and
// layouts from the instruction table (codeEmit.h), never counted by hand.
#include "console/compiler.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/ast.h"
#include "console/codeEmit.h"
#include "console/console.h"
#include "console/scan.h"
#include "core/stringTable.h"
#include "gram.tab.h"

using namespace Compiler;

F64 consoleStringToNumber(const char* str, StringTableEntry file, U32 line) {
  char* end = nullptr;
  F64 val = strtod(str, &end);
  if (val != 0) return val;
  if (!strcasecmp(str, "true")) return 1;
  // Only a text that holds no number at all is worth a warning: "0" and
  // "0.0" really are 0.
  if (end == str && strcasecmp(str, "false") && file)
    Con::warnf("%s (%d): string always evaluates to 0.", file, S32(line));
  return 0;
}

namespace Compiler {

namespace {

CompilerStringTable gGlobalStrings, gFunctionStrings;
CompilerStringTable* gCurrentStrings = &gGlobalStrings;
CompilerFloatTable gGlobalFloats, gFunctionFloats;
CompilerFloatTable* gCurrentFloats = &gGlobalFloats;
CompilerIdentTable gIdents;
bool gPatchedIdents = false;

U32 gDepth = 0;
bool gTooDeep = false;
StringTableEntry gTooDeepFile = nullptr;
S32 gTooDeepLine = 0;

std::string foldCase(const char* str) {
  std::string out(str);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

const char* fileLabel(StringTableEntry file) { return file ? file : "<input>"; }

// Truncation of a float constant to an unsigned word, defined for any value.
U32 floatToU32(F64 value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2e18) return U32(U64(INT64_MAX));
  if (value <= -9.2e18) return U32(U64(INT64_MIN));
  return U32(U64(S64(value)));
}

}  // namespace

U32 gBreakLineCount = 0;
U32* gBreakLines = nullptr;
U32 gBreakLineLimit = 0;

U32 conversionOp(TypeReq src, TypeReq dst) {
  if (src == TypeReqString) {
    switch (dst) {
      case TypeReqUInt: return OP_StringToInt;
      case TypeReqFloat: return OP_StringToFloat;
      case TypeReqNone: return OP_StringToNone;
      default: break;
    }
  } else if (src == TypeReqFloat) {
    switch (dst) {
      case TypeReqUInt: return OP_FloatToInt;
      case TypeReqString: return OP_FloatToString;
      case TypeReqNone: return OP_FloatToNone;
      default: break;
    }
  } else if (src == TypeReqUInt) {
    switch (dst) {
      case TypeReqFloat: return OP_IntToFloat;
      case TypeReqString: return OP_IntToString;
      case TypeReqNone: return OP_IntToNone;
      default: break;
    }
  }
  return OP_Invalid;
}

U32 CompilerStringTable::add(const char* str, bool caseSens, bool tag) {
  auto& index = caseSens ? exact[tag] : folded[tag];
  std::string key = caseSens ? std::string(str) : foldCase(str);
  auto found = index.find(key);
  if (found != index.end()) return found->second;

  size_t textLen = strlen(str);
  U32 len = U32(textLen + 1);
  if (tag && len < 7) len = 7;
  Entry* entry = static_cast<Entry*>(consoleAlloc(sizeof(Entry)));
  entry->string = static_cast<char*>(consoleAlloc(len));
  memcpy(entry->string, str, textLen + 1);
  entry->start = totalLen;
  entry->len = len;
  entry->tag = tag;
  entry->next = nullptr;
  if (tail)
    tail->next = entry;
  else
    list = entry;
  tail = entry;
  totalLen += len;
  exact[tag].emplace(str, entry->start);
  folded[tag].emplace(foldCase(str), entry->start);
  return entry->start;
}

U32 CompilerStringTable::addIntString(U32 value) {
  snprintf(buf, sizeof(buf), "%d", S32(value));
  return add(buf);
}

U32 CompilerStringTable::addFloatString(F64 value) {
  snprintf(buf, sizeof(buf), "%g", value);
  return add(buf);
}

void CompilerStringTable::reset() {
  totalLen = 0;
  list = tail = nullptr;
  for (int i = 0; i < 2; ++i) {
    exact[i].clear();
    folded[i].clear();
  }
}

std::string CompilerStringTable::build() const {
  std::string out(totalLen, '\0');
  for (Entry* walk = list; walk; walk = walk->next) memcpy(&out[walk->start], walk->string, strlen(walk->string) + 1);
  return out;
}

U32 CompilerFloatTable::add(F64 value) {
  auto found = index.find(value);
  if (found != index.end()) return found->second;
  Entry* entry = static_cast<Entry*>(consoleAlloc(sizeof(Entry)));
  entry->val = value;
  entry->next = nullptr;
  if (tail)
    tail->next = entry;
  else
    list = entry;
  tail = entry;
  if (value == value) index.emplace(value, count);
  return count++;
}

void CompilerFloatTable::reset() {
  count = 0;
  list = tail = nullptr;
  index.clear();
}

std::vector<F64> CompilerFloatTable::build() const {
  std::vector<F64> out;
  out.reserve(count);
  for (Entry* walk = list; walk; walk = walk->next) out.push_back(walk->val);
  return out;
}

void CompilerIdentTable::add(StringTableEntry name, U32 ip) {
  U32 offset = gGlobalStrings.add(name, false, false);
  auto found = byOffset.find(offset);
  if (found != byOffset.end()) {
    list[found->second].positions.push_back(ip);
    return;
  }
  byOffset.emplace(offset, list.size());
  list.push_back(Entry{name, offset, {ip}});
}

CompilerStringTable& getGlobalStringTable() { return gGlobalStrings; }
CompilerStringTable& getFunctionStringTable() { return gFunctionStrings; }
CompilerStringTable* getCurrentStringTable() { return gCurrentStrings; }
void setCurrentStringTable(CompilerStringTable* table) { gCurrentStrings = table; }
CompilerFloatTable& getGlobalFloatTable() { return gGlobalFloats; }
CompilerFloatTable& getFunctionFloatTable() { return gFunctionFloats; }
CompilerFloatTable* getCurrentFloatTable() { return gCurrentFloats; }
void setCurrentFloatTable(CompilerFloatTable* table) { gCurrentFloats = table; }
CompilerIdentTable& getIdentTable() { return gIdents; }

void setPatchedIdents(bool patched) { gPatchedIdents = patched; }

void precompileIdent(StringTableEntry name) {
  if (name) gGlobalStrings.add(name, true, false);
}

U32 compileIdent(StringTableEntry name, CodeWriter& code, U32 ip) {
  if (gPatchedIdents) {
    if (name) gIdents.add(name, ip);
    code[ip] = 0;
  } else {
    code[ip] = CodeWord(reinterpret_cast<uintptr_t>(name));
  }
  code[ip + 1] = 0;
  static_assert(operandLetterWords('N') == 2, "an identifier is its name and a cache word");
  return ip + 2;
}

void addBreakCount() { gBreakLineCount++; }

void addBreakLine(U32 line, U32 ip) {
  if (gBreakLines && gBreakLineCount < gBreakLineLimit) {
    gBreakLines[gBreakLineCount * 2] = line;
    gBreakLines[gBreakLineCount * 2 + 1] = ip;
  }
  gBreakLineCount++;
}

void resetTables() {
  gGlobalStrings.reset();
  gFunctionStrings.reset();
  gGlobalFloats.reset();
  gFunctionFloats.reset();
  gIdents.reset();
  gCurrentStrings = &gGlobalStrings;
  gCurrentFloats = &gGlobalFloats;
  gBreakLineCount = 0;
}

DepthGuard::DepthGuard() {
  if (++gDepth > kMaxCompileDepth) gTooDeep = true;
}
DepthGuard::~DepthGuard() { --gDepth; }
bool DepthGuard::tooDeep() const { return gTooDeep; }

U32 precompileBlock(StmtNode* block, U32 loopCount) {
  U32 sum = 0;
  for (StmtNode* walk = block; walk && !gTooDeep; walk = walk->next) sum += walk->precompileStmt(loopCount);
  return sum;
}

U32 compileBlock(StmtNode* block, CodeWriter& code, U32 ip, U32 continuePoint, U32 breakPoint) {
  for (StmtNode* walk = block; walk && !gTooDeep; walk = walk->next)
    ip = walk->compileStmt(code, ip, continuePoint, breakPoint);
  return ip;
}

bool compileStatements(StmtNode* root, CompiledScript& out, bool patchedIdents) {
  out = CompiledScript();
  setPatchedIdents(patchedIdents);
  resetTables();
  gDepth = 0;
  gTooDeep = false;
  gTooDeepFile = nullptr;
  gTooDeepLine = 0;
  gBreakLines = nullptr;
  gBreakLineLimit = 0;

  U32 size = precompileBlock(root, 0) + opSize(OP_Return);
  if (gTooDeep) {
    Con::errorf("%s (%d): script nests too deeply to compile (more than %u levels).", fileLabel(gTooDeepFile),
                gTooDeepLine, kMaxCompileDepth);
    CSRecordError(fileLabel(gTooDeepFile), gTooDeepLine);
    return false;
  }
  out.precompiledSize = size;
  out.breakPairCount = gBreakLineCount;
  out.globalStrings = gGlobalStrings.build();
  out.functionStrings = gFunctionStrings.build();
  out.globalFloats = gGlobalFloats.build();
  out.functionFloats = gFunctionFloats.build();

  out.code.assign(size, 0);
  out.lineBreakPairs.assign(size_t(out.breakPairCount) * 2, 0);
  gBreakLines = out.lineBreakPairs.data();
  gBreakLineLimit = out.breakPairCount;
  gBreakLineCount = 0;
  CodeWriter writer;
  writer.words = out.code.data();
  writer.size = size;
  U32 end = compileBlock(root, writer, 0, 0, 0);
  out.compiledSize = emit<OP_Return>(writer, end);
  U32 pairsWritten = gBreakLineCount;
  gBreakLines = nullptr;
  gBreakLineLimit = 0;
  out.identPatches = gIdents.list;
  return !gTooDeep && !writer.overflow && out.compiledSize == out.precompiledSize &&
         pairsWritten == out.breakPairCount;
}

}  // namespace Compiler

// ---------------------------------------------------------------------------
// Nodes.

namespace {

U32 convSize(TypeReq src, TypeReq dst) {
  U32 op = conversionOp(src, dst);
  return op != OP_Invalid ? opSize(op) : 0;
}

U32 emitConversion(CodeWriter& code, U32 ip, TypeReq src, TypeReq dst) {
  U32 op = conversionOp(src, dst);
  return op != OP_Invalid ? emit(code, ip, op) : ip;
}

// Conditional jumps come in integer and float forms of one layout, so either
// is sized by the integer one.
static_assert(opSize(OP_JumpIfFalse) == opSize(OP_JumpIfFloatFalse) &&
              opSize(OP_JumpIfTrue) == opSize(OP_JumpIfFloatTrue));

U32 emitJumpIfFalse(CodeWriter& code, U32 ip, bool integer, U32 target) {
  return integer ? emit<OP_JumpIfFalse>(code, ip, target) : emit<OP_JumpIfFloatFalse>(code, ip, target);
}

U32 emitJumpIfTrue(CodeWriter& code, U32 ip, bool integer, U32 target) {
  return integer ? emit<OP_JumpIfTrue>(code, ip, target) : emit<OP_JumpIfFloatTrue>(code, ip, target);
}

// The typed load and save of a selected variable or field.
U32 loadVariableOp(TypeReq type) {
  return type == TypeReqUInt ? OP_LoadVariableInt : type == TypeReqFloat ? OP_LoadVariableFloat : OP_LoadVariableString;
}
U32 saveVariableOp(TypeReq type) {
  return type == TypeReqUInt ? OP_SaveVariableInt : type == TypeReqFloat ? OP_SaveVariableFloat : OP_SaveVariableString;
}
U32 loadFieldOp(TypeReq type) {
  return type == TypeReqUInt ? OP_LoadFieldInt : type == TypeReqFloat ? OP_LoadFieldFloat : OP_LoadFieldString;
}
U32 saveFieldOp(TypeReq type) {
  return type == TypeReqUInt ? OP_SaveFieldInt : type == TypeReqFloat ? OP_SaveFieldFloat : OP_SaveFieldString;
}

// Every opcode that a node picks at run time, and so writes through
// emit(code, ip, op): none of them takes operands.
static_assert([] {
  for (U32 op : {OP_StringToInt, OP_StringToFloat, OP_StringToNone, OP_FloatToInt, OP_FloatToString,
                 OP_FloatToNone, OP_IntToFloat, OP_IntToString, OP_IntToNone, OP_LoadVariableInt,
                 OP_LoadVariableFloat, OP_LoadVariableString, OP_SaveVariableInt, OP_SaveVariableFloat,
                 OP_SaveVariableString, OP_LoadFieldInt, OP_LoadFieldFloat, OP_LoadFieldString, OP_SaveFieldInt,
                 OP_SaveFieldFloat, OP_SaveFieldString, OP_Add, OP_Subtract, OP_Multiply, OP_Divide, OP_Modulo,
                 OP_BitAnd, OP_BitXor, OP_BitOr, OP_ShiftLeft, OP_ShiftRight, OP_CompareEqual, OP_CompareGreater,
                 OP_CompareGreaterEqual, OP_CompareLess, OP_CompareLessEqual, OP_CompareNotEqual})
    if (operandCount(op)) return false;
  return true;
}());

// Number and text constants load through one-operand instructions of one size.
constexpr U32 kImmediateSize = opSize(OP_LoadImmediateInt);
static_assert(opSize(OP_LoadImmediateFloat) == kImmediateSize && opSize(OP_LoadImmediateString) == kImmediateSize &&
              opSize(OP_TagToString) == kImmediateSize);
static_assert(opSize(OP_JumpIfTrueKeep) == opSize(OP_JumpIfFalseKeep));

// $name[index]: the name and the index joined on the string stack, then the
// variable of that name selected.
constexpr U32 kArrayNameSize = opsSize(OP_LoadImmediateIdent, OP_AdvanceString, OP_RewindString);

U32 emitArrayName(CodeWriter& code, U32 ip, StringTableEntry name, ExprNode* index) {
  ip = emit<OP_LoadImmediateIdent>(code, ip, name);
  ip = emit<OP_AdvanceString>(code, ip);
  ip = index->compile(code, ip, TypeReqString);
  return emit<OP_RewindString>(code, ip);
}

// obj.field[index]: the index, computed first and waiting on the string
// stack (after its AdvanceString), selects the field's element.
constexpr U32 kFieldIndexSize = opsSize(OP_AdvanceString, OP_TerminateRewindString, OP_SelectFieldArray);

U32 emitFieldIndex(CodeWriter& code, U32 ip) {
  ip = emit<OP_TerminateRewindString>(code, ip);
  return emit<OP_SelectFieldArray>(code, ip);
}

TypeReq testType(ExprNode* test, bool& integer) {
  integer = test->getPreferredType() == TypeReqUInt;
  return integer ? TypeReqUInt : TypeReqFloat;
}

// Operand type and opcode of an assignment operator.
void assignOpTypeOp(S32 op, TypeReq& type, U32& operand) {
  switch (op) {
    case '+': type = TypeReqFloat; operand = OP_Add; break;
    case '-': type = TypeReqFloat; operand = OP_Subtract; break;
    case '*': type = TypeReqFloat; operand = OP_Multiply; break;
    case '/': type = TypeReqFloat; operand = OP_Divide; break;
    case '%': type = TypeReqUInt; operand = OP_Modulo; break;
    case '&': type = TypeReqUInt; operand = OP_BitAnd; break;
    case '^': type = TypeReqUInt; operand = OP_BitXor; break;
    case '|': type = TypeReqUInt; operand = OP_BitOr; break;
    case T_SHL: type = TypeReqUInt; operand = OP_ShiftLeft; break;
    case T_SHR: type = TypeReqUInt; operand = OP_ShiftRight; break;
    default: type = TypeReqFloat; operand = OP_Add; break;
  }
}

}  // namespace

// Every node that recurses goes through this; past the limit the whole
// compile is abandoned.
#define GUARD_DEPTH(result)                     \
  DepthGuard depthGuard_;                       \
  if (depthGuard_.tooDeep()) {                  \
    if (!gTooDeepFile && !gTooDeepLine) {       \
      gTooDeepFile = dbgFileName;               \
      gTooDeepLine = dbgLineNumber;             \
    }                                           \
    return result;                              \
  }

// Statements -----------------------------------------------------------------

U32 ExprNode::precompileStmt(U32) {
  addBreakCount();
  return precompile(TypeReqNone);
}

U32 ExprNode::compileStmt(CodeWriter& code, U32 ip, U32, U32) {
  addBreakLine(dbgLineNumber, ip);
  return compile(code, ip, TypeReqNone);
}

U32 BreakStmtNode::precompileStmt(U32 loopCount) {
  if (loopCount) {
    addBreakCount();
    return opSize(OP_Jump);
  }
  Con::warnf("%s (%d): break outside of loop... ignoring.", fileLabel(dbgFileName), dbgLineNumber);
  return 0;
}

U32 BreakStmtNode::compileStmt(CodeWriter& code, U32 ip, U32, U32 breakPoint) {
  if (breakPoint) {
    addBreakLine(dbgLineNumber, ip);
    ip = emit<OP_Jump>(code, ip, breakPoint);
  }
  return ip;
}

U32 ContinueStmtNode::precompileStmt(U32 loopCount) {
  if (loopCount) {
    addBreakCount();
    return opSize(OP_Jump);
  }
  Con::warnf("%s (%d): continue outside of loop... ignoring.", fileLabel(dbgFileName), dbgLineNumber);
  return 0;
}

U32 ContinueStmtNode::compileStmt(CodeWriter& code, U32 ip, U32 continuePoint, U32) {
  if (continuePoint) {
    addBreakLine(dbgLineNumber, ip);
    ip = emit<OP_Jump>(code, ip, continuePoint);
  }
  return ip;
}

U32 ReturnStmtNode::precompileStmt(U32) {
  GUARD_DEPTH(0)
  addBreakCount();
  return (expr ? expr->precompile(TypeReqString) : 0) + opSize(OP_Return);
}

U32 ReturnStmtNode::compileStmt(CodeWriter& code, U32 ip, U32, U32) {
  GUARD_DEPTH(ip)
  addBreakLine(dbgLineNumber, ip);
  if (expr) ip = expr->compile(code, ip, TypeReqString);
  return emit<OP_Return>(code, ip);
}

U32 IfStmtNode::precompileStmt(U32 loopCount) {
  GUARD_DEPTH(0)
  addBreakCount();
  TypeReq type = testType(testExpr, integer);
  U32 exprSize = testExpr->precompile(type);
  U32 ifSize = precompileBlock(ifBlock, loopCount);
  U32 elseSize = elseBlock ? precompileBlock(elseBlock, loopCount) : 0;
  if (elseBlock) {
    elseOffset = exprSize + opSize(OP_JumpIfFalse) + ifSize + opSize(OP_Jump);
    endifOffset = elseOffset + elseSize;
  } else {
    elseOffset = endifOffset = exprSize + opSize(OP_JumpIfFalse) + ifSize;
  }
  return endifOffset;
}

U32 IfStmtNode::compileStmt(CodeWriter& code, U32 ip, U32 continuePoint, U32 breakPoint) {
  GUARD_DEPTH(ip)
  U32 start = ip;
  addBreakLine(dbgLineNumber, ip);
  ip = testExpr->compile(code, ip, integer ? TypeReqUInt : TypeReqFloat);
  ip = emitJumpIfFalse(code, ip, integer, start + elseOffset);
  ip = compileBlock(ifBlock, code, ip, continuePoint, breakPoint);
  if (elseBlock) {
    ip = emit<OP_Jump>(code, ip, start + endifOffset);
    ip = compileBlock(elseBlock, code, ip, continuePoint, breakPoint);
  }
  return ip;
}

U32 LoopStmtNode::precompileStmt(U32 loopCount) {
  GUARD_DEPTH(0)
  addBreakCount();
  TypeReq type = testType(testExpr, integer);
  U32 initSize = initExpr ? initExpr->precompile(TypeReqNone) : 0;
  U32 testSize = testExpr->precompile(type);
  U32 blockSize = precompileBlock(loopBlock, loopCount + 1);
  U32 endLoopSize = endLoopExpr ? endLoopExpr->precompile(TypeReqNone) : 0;
  if (isDoLoop) {
    loopBlockStartOffset = 0;
    continueOffset = blockSize;
    breakOffset = blockSize + testSize + opSize(OP_JumpIfTrue);
  } else {
    loopBlockStartOffset = initSize + testSize + opSize(OP_JumpIfFalse);
    continueOffset = loopBlockStartOffset + blockSize;
    breakOffset = continueOffset + endLoopSize + testSize + opSize(OP_JumpIfTrue);
  }
  return breakOffset;
}

U32 LoopStmtNode::compileStmt(CodeWriter& code, U32 ip, U32, U32) {
  GUARD_DEPTH(ip)
  U32 start = ip;
  addBreakLine(dbgLineNumber, ip);
  TypeReq type = integer ? TypeReqUInt : TypeReqFloat;
  if (!isDoLoop) {
    if (initExpr) ip = initExpr->compile(code, ip, TypeReqNone);
    ip = testExpr->compile(code, ip, type);
    ip = emitJumpIfFalse(code, ip, integer, start + breakOffset);
  }
  ip = compileBlock(loopBlock, code, ip, start + continueOffset, start + breakOffset);
  if (endLoopExpr) ip = endLoopExpr->compile(code, ip, TypeReqNone);
  ip = testExpr->compile(code, ip, type);
  return emitJumpIfTrue(code, ip, integer, start + loopBlockStartOffset);
}

U32 TTagSetStmtNode::precompileStmt(U32) { return 0; }
U32 TTagSetStmtNode::compileStmt(CodeWriter&, U32 ip, U32, U32) { return ip; }

U32 FunctionDeclStmtNode::precompileStmt(U32) {
  GUARD_DEPTH(0)
  addBreakCount();
  setCurrentStringTable(&getFunctionStringTable());
  setCurrentFloatTable(&getFunctionFloatTable());
  argc = 0;
  for (StmtNode* walk = args; walk; walk = walk->next) argc++;
  precompileIdent(fnName);
  precompileIdent(nameSpace);
  precompileIdent(package);
  U32 bodySize = precompileBlock(stmts, 0);
  addBreakCount();  // the closing Return
  setCurrentStringTable(&getGlobalStringTable());
  setCurrentFloatTable(&getGlobalFloatTable());
  endOffset = opSize(OP_DeclareFunction, argc) + bodySize + opSize(OP_Return);
  return endOffset;
}

U32 FunctionDeclStmtNode::compileStmt(CodeWriter& code, U32 ip, U32, U32) {
  GUARD_DEPTH(ip)
  U32 start = ip;
  // The declaration takes the line of "function" and the closing Return that
  // of the closing brace, so the pairs stay in line order around the body and
  // a line inside the body finds its statement, not the declaration.
  addBreakLine(declLineNumber, ip);
  std::vector<StringTableEntry> params;
  params.reserve(argc);
  for (StmtNode* walk = args; walk; walk = walk->next) params.push_back(static_cast<VarNode*>(walk)->varName);
  ip = emit<OP_DeclareFunction>(code, ip, fnName, nameSpace, package, stmts != nullptr, start + endOffset,
                                ParamList{params.data(), U32(params.size())});
  ip = compileBlock(stmts, code, ip, 0, 0);
  addBreakLine(dbgLineNumber, ip);
  return emit<OP_Return>(code, ip);
}

// Expressions ----------------------------------------------------------------

U32 ConditionalExprNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  U32 exprSize = testExpr->precompile(testType(testExpr, integer));
  U32 trueSize = trueExpr->precompile(type);
  U32 falseSize = falseExpr->precompile(type);
  falseOffset = exprSize + opSize(OP_JumpIfFalse) + trueSize + opSize(OP_Jump);
  endOffset = falseOffset + falseSize;
  return endOffset;
}

U32 ConditionalExprNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  U32 start = ip;
  ip = testExpr->compile(code, ip, integer ? TypeReqUInt : TypeReqFloat);
  ip = emitJumpIfFalse(code, ip, integer, start + falseOffset);
  ip = trueExpr->compile(code, ip, type);
  ip = emit<OP_Jump>(code, ip, start + endOffset);
  return falseExpr->compile(code, ip, type);
}

TypeReq ConditionalExprNode::getPreferredType() {
  GUARD_DEPTH(TypeReqNone)
  return trueExpr->getPreferredType();
}

U32 FloatBinaryExprNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  return right->precompile(TypeReqFloat) + left->precompile(TypeReqFloat) + opSize(OP_Add) +
         convSize(TypeReqFloat, type);
}

U32 FloatBinaryExprNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  ip = right->compile(code, ip, TypeReqFloat);
  ip = left->compile(code, ip, TypeReqFloat);
  U32 operand = OP_Add;
  switch (op) {
    case '+': operand = OP_Add; break;
    case '-': operand = OP_Subtract; break;
    case '*': operand = OP_Multiply; break;
    case '/': operand = OP_Divide; break;
  }
  ip = emit(code, ip, operand);
  return emitConversion(code, ip, TypeReqFloat, type);
}

TypeReq FloatBinaryExprNode::getPreferredType() { return TypeReqFloat; }

void IntBinaryExprNode::getSubTypeOperand() {
  subType = TypeReqUInt;
  switch (op) {
    case '^': operand = OP_BitXor; break;
    case '%': operand = OP_Modulo; break;
    case '&': operand = OP_BitAnd; break;
    case '|': operand = OP_BitOr; break;
    case '<': operand = OP_CompareLess; subType = TypeReqFloat; break;
    case '>': operand = OP_CompareGreater; subType = TypeReqFloat; break;
    case T_GE: operand = OP_CompareGreaterEqual; subType = TypeReqFloat; break;
    case T_LE: operand = OP_CompareLessEqual; subType = TypeReqFloat; break;
    case T_EQ: operand = OP_CompareEqual; subType = TypeReqFloat; break;
    case T_NE: operand = OP_CompareNotEqual; subType = TypeReqFloat; break;
    case T_OR: operand = OP_JumpIfTrueKeep; break;
    case T_AND: operand = OP_JumpIfFalseKeep; break;
    case T_SHR: operand = OP_ShiftRight; break;
    case T_SHL: operand = OP_ShiftLeft; break;
  }
}

U32 IntBinaryExprNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  getSubTypeOperand();
  U32 size = left->precompile(subType) + right->precompile(subType);
  if (op == T_OR || op == T_AND)
    size += opSize(OP_JumpIfTrueKeep);
  else
    size += opSize(operand);
  return size + convSize(TypeReqUInt, type);
}

U32 IntBinaryExprNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  if (op == T_OR || op == T_AND) {
    // Short circuit: the jump's target is the end of the right side.
    ip = left->compile(code, ip, subType);
    U32 jumpAt = ip;
    ip = op == T_OR ? emit<OP_JumpIfTrueKeep>(code, ip, 0) : emit<OP_JumpIfFalseKeep>(code, ip, 0);
    ip = right->compile(code, ip, subType);
    setOperand(code, jumpAt, 0, ip);
  } else {
    ip = right->compile(code, ip, subType);
    ip = left->compile(code, ip, subType);
    ip = emit(code, ip, operand);
  }
  return emitConversion(code, ip, TypeReqUInt, type);
}

TypeReq IntBinaryExprNode::getPreferredType() { return TypeReqUInt; }

U32 StreqExprNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  U32 size = left->precompile(TypeReqString) + right->precompile(TypeReqString) +
             opsSize(OP_AdvanceStringNul, OP_CompareStrings);
  if (!eq) size += opSize(OP_Not);
  return size + convSize(TypeReqUInt, type);
}

U32 StreqExprNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  ip = left->compile(code, ip, TypeReqString);
  ip = emit<OP_AdvanceStringNul>(code, ip);
  ip = right->compile(code, ip, TypeReqString);
  ip = emit<OP_CompareStrings>(code, ip);
  if (!eq) ip = emit<OP_Not>(code, ip);
  return emitConversion(code, ip, TypeReqUInt, type);
}

TypeReq StreqExprNode::getPreferredType() { return TypeReqUInt; }

U32 StrcatExprNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  U32 size = left->precompile(TypeReqString) + right->precompile(TypeReqString) + opSize(OP_RewindString);
  size += appendChar ? opSize(OP_AdvanceStringAppendChar) : opSize(OP_AdvanceString);
  return size + convSize(TypeReqString, type);
}

U32 StrcatExprNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  ip = left->compile(code, ip, TypeReqString);
  if (!appendChar)
    ip = emit<OP_AdvanceString>(code, ip);
  else
    ip = emit<OP_AdvanceStringAppendChar>(code, ip, appendChar);
  ip = right->compile(code, ip, TypeReqString);
  ip = emit<OP_RewindString>(code, ip);
  return emitConversion(code, ip, TypeReqString, type);
}

TypeReq StrcatExprNode::getPreferredType() { return TypeReqString; }

U32 CommaCatExprNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  return left->precompile(TypeReqString) + right->precompile(TypeReqString) +
         opsSize(OP_AdvanceStringComma, OP_RewindString) + convSize(TypeReqString, type);
}

U32 CommaCatExprNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  ip = left->compile(code, ip, TypeReqString);
  ip = emit<OP_AdvanceStringComma>(code, ip);
  ip = right->compile(code, ip, TypeReqString);
  ip = emit<OP_RewindString>(code, ip);
  if (type == TypeReqUInt || type == TypeReqFloat)
    Con::warnf("%s (%d): converting comma string to a number... probably wrong.", fileLabel(dbgFileName),
               dbgLineNumber);
  return emitConversion(code, ip, TypeReqString, type);
}

TypeReq CommaCatExprNode::getPreferredType() { return TypeReqString; }

U32 IntUnaryExprNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  integer = true;
  TypeReq pref = expr->getPreferredType();
  if (op == '!' && (pref == TypeReqFloat || pref == TypeReqString)) integer = false;
  return expr->precompile(integer ? TypeReqUInt : TypeReqFloat) + opSize(OP_Not) + convSize(TypeReqUInt, type);
}

U32 IntUnaryExprNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  ip = expr->compile(code, ip, integer ? TypeReqUInt : TypeReqFloat);
  if (op == '!')
    ip = integer ? emit<OP_Not>(code, ip) : emit<OP_NotFloat>(code, ip);
  else
    ip = emit<OP_Complement>(code, ip);
  return emitConversion(code, ip, TypeReqUInt, type);
}

TypeReq IntUnaryExprNode::getPreferredType() { return TypeReqUInt; }

U32 FloatUnaryExprNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  return expr->precompile(TypeReqFloat) + opSize(OP_Negate) + convSize(TypeReqFloat, type);
}

U32 FloatUnaryExprNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  ip = expr->compile(code, ip, TypeReqFloat);
  ip = emit<OP_Negate>(code, ip);
  return emitConversion(code, ip, TypeReqFloat, type);
}

TypeReq FloatUnaryExprNode::getPreferredType() { return TypeReqFloat; }

U32 VarNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  if (type == TypeReqNone) return 0;
  precompileIdent(varName);
  U32 select = arrayIndex ? arrayIndex->precompile(TypeReqString) + kArrayNameSize + opSize(OP_SelectArrayVariable)
                          : opSize(OP_SelectVariable);
  return select + opSize(loadVariableOp(type));
}

U32 VarNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  if (type == TypeReqNone) return ip;
  if (arrayIndex) {
    ip = emitArrayName(code, ip, varName, arrayIndex);
    ip = emit<OP_SelectArrayVariable>(code, ip);
  } else {
    ip = emit<OP_SelectVariable>(code, ip, varName);
  }
  return emit(code, ip, loadVariableOp(type));
}

TypeReq VarNode::getPreferredType() { return TypeReqNone; }

U32 IntNode::precompile(TypeReq type) {
  if (type == TypeReqNone) return 0;
  if (type == TypeReqString)
    index = getCurrentStringTable()->addIntString(U32(value));
  else if (type == TypeReqFloat)
    index = getCurrentFloatTable()->add(value);
  return kImmediateSize;
}

U32 IntNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  switch (type) {
    case TypeReqUInt: return emit<OP_LoadImmediateInt>(code, ip, U32(value));
    case TypeReqString: return emit<OP_LoadImmediateString>(code, ip, index);
    case TypeReqFloat: return emit<OP_LoadImmediateFloat>(code, ip, index);
    default: return ip;
  }
}

TypeReq IntNode::getPreferredType() { return TypeReqUInt; }

U32 FloatNode::precompile(TypeReq type) {
  if (type == TypeReqNone) return 0;
  if (type == TypeReqString)
    index = getCurrentStringTable()->addFloatString(value);
  else if (type == TypeReqFloat)
    index = getCurrentFloatTable()->add(value);
  return kImmediateSize;
}

U32 FloatNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  switch (type) {
    case TypeReqUInt: return emit<OP_LoadImmediateInt>(code, ip, floatToU32(value));
    case TypeReqString: return emit<OP_LoadImmediateString>(code, ip, index);
    case TypeReqFloat: return emit<OP_LoadImmediateFloat>(code, ip, index);
    default: return ip;
  }
}

TypeReq FloatNode::getPreferredType() { return TypeReqFloat; }

U32 StrConstNode::precompile(TypeReq type) {
  if (doc) {
    index = getCurrentStringTable()->add(str, true, false);
    return opSize(OP_DocBlockString);
  }
  if (type == TypeReqString) {
    index = getCurrentStringTable()->add(str, true, tag);
    return kImmediateSize;
  }
  if (type == TypeReqNone) return 0;
  fVal = consoleStringToNumber(str, dbgFileName, U32(dbgLineNumber));
  if (type == TypeReqFloat) index = getCurrentFloatTable()->add(fVal);
  return kImmediateSize;
}

U32 StrConstNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  if (doc) return emit<OP_DocBlockString>(code, ip, index);
  switch (type) {
    case TypeReqString:
      return tag ? emit<OP_TagToString>(code, ip, index) : emit<OP_LoadImmediateString>(code, ip, index);
    case TypeReqUInt: return emit<OP_LoadImmediateInt>(code, ip, floatToU32(fVal));
    case TypeReqFloat: return emit<OP_LoadImmediateFloat>(code, ip, index);
    default: return ip;
  }
}

TypeReq StrConstNode::getPreferredType() { return TypeReqString; }

U32 ConstantNode::precompile(TypeReq type) {
  if (type == TypeReqString) {
    precompileIdent(value);
    return opSize(OP_LoadImmediateIdent);
  }
  if (type == TypeReqNone) return 0;
  fVal = consoleStringToNumber(value, dbgFileName, U32(dbgLineNumber));
  if (type == TypeReqFloat) index = getCurrentFloatTable()->add(fVal);
  return kImmediateSize;
}

U32 ConstantNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  switch (type) {
    case TypeReqString: return emit<OP_LoadImmediateIdent>(code, ip, value);
    case TypeReqUInt: return emit<OP_LoadImmediateInt>(code, ip, floatToU32(fVal));
    case TypeReqFloat: return emit<OP_LoadImmediateFloat>(code, ip, index);
    default: return ip;
  }
}

TypeReq ConstantNode::getPreferredType() { return TypeReqString; }

U32 AssignExprNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  subType = expr->getPreferredType();
  if (subType == TypeReqNone) subType = type;
  if (subType == TypeReqNone) subType = TypeReqString;
  precompileIdent(varName);
  U32 size = expr->precompile(subType);
  if (arrayIndex) {
    // A text value waits on the string stack while the name is built.
    if (subType == TypeReqString) size += opsSize(OP_AdvanceString, OP_TerminateRewindString);
    size += kArrayNameSize + arrayIndex->precompile(TypeReqString) + opSize(OP_SelectArrayVariableCreate);
  } else {
    size += opSize(OP_SelectVariableCreate);
  }
  return size + opSize(saveVariableOp(subType)) + convSize(subType, type);
}

U32 AssignExprNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  ip = expr->compile(code, ip, subType);
  if (arrayIndex) {
    if (subType == TypeReqString) ip = emit<OP_AdvanceString>(code, ip);
    ip = emitArrayName(code, ip, varName, arrayIndex);
    ip = emit<OP_SelectArrayVariableCreate>(code, ip);
    if (subType == TypeReqString) ip = emit<OP_TerminateRewindString>(code, ip);
  } else {
    ip = emit<OP_SelectVariableCreate>(code, ip, varName);
  }
  ip = emit(code, ip, saveVariableOp(subType));
  return emitConversion(code, ip, subType, type);
}

TypeReq AssignExprNode::getPreferredType() {
  GUARD_DEPTH(TypeReqNone)
  return expr->getPreferredType();
}

U32 AssignOpExprNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  assignOpTypeOp(op, subType, operand);
  precompileIdent(varName);
  U32 size = expr->precompile(subType);
  if (arrayIndex)
    size += kArrayNameSize + arrayIndex->precompile(TypeReqString) + opSize(OP_SelectArrayVariableCreate);
  else
    size += opSize(OP_SelectVariableCreate);
  return size + opSize(loadVariableOp(subType)) + opSize(operand) + opSize(saveVariableOp(subType)) +
         convSize(subType, type);
}

U32 AssignOpExprNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  ip = expr->compile(code, ip, subType);
  if (arrayIndex) {
    ip = emitArrayName(code, ip, varName, arrayIndex);
    ip = emit<OP_SelectArrayVariableCreate>(code, ip);
  } else {
    ip = emit<OP_SelectVariableCreate>(code, ip, varName);
  }
  ip = emit(code, ip, loadVariableOp(subType));
  ip = emit(code, ip, operand);
  ip = emit(code, ip, saveVariableOp(subType));
  return emitConversion(code, ip, subType, type);
}

TypeReq AssignOpExprNode::getPreferredType() {
  assignOpTypeOp(op, subType, operand);
  return subType;
}

// A tag dereference has nothing to read yet: where its value is used it
// gives an empty value, so the value stacks stay balanced.
U32 TTagDerefNode::precompile(TypeReq type) {
  if (type == TypeReqNone) return 0;
  if (type == TypeReqString)
    index = getCurrentStringTable()->add("", true, false);
  else if (type == TypeReqFloat)
    index = getCurrentFloatTable()->add(0);
  return kImmediateSize;
}

U32 TTagDerefNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  switch (type) {
    case TypeReqUInt: return emit<OP_LoadImmediateInt>(code, ip, 0u);
    case TypeReqString: return emit<OP_LoadImmediateString>(code, ip, index);
    case TypeReqFloat: return emit<OP_LoadImmediateFloat>(code, ip, index);
    default: return ip;
  }
}
TypeReq TTagDerefNode::getPreferredType() { return TypeReqNone; }

U32 TTagExprNode::precompile(TypeReq) { return 0; }
U32 TTagExprNode::compile(CodeWriter&, U32 ip, TypeReq) { return ip; }
TypeReq TTagExprNode::getPreferredType() { return TypeReqNone; }

U32 FuncCallExprNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  U32 size = opSize(OP_PushFrame);
  for (StmtNode* walk = args; walk && !gTooDeep; walk = walk->next)
    size += static_cast<ExprNode*>(walk)->precompile(TypeReqString) + opSize(OP_PushArgument);
  precompileIdent(funcName);
  precompileIdent(nameSpace);
  static_assert(opSize(OP_CallFunctionResolve) == opSize(OP_CallFunction));
  return size + opSize(OP_CallFunction) + convSize(TypeReqString, type);
}

U32 FuncCallExprNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  ip = emit<OP_PushFrame>(code, ip);
  for (StmtNode* walk = args; walk && !gTooDeep; walk = walk->next) {
    ip = static_cast<ExprNode*>(walk)->compile(code, ip, TypeReqString);
    ip = emit<OP_PushArgument>(code, ip);
  }
  if (callType == FunctionCall)
    ip = emit<OP_CallFunctionResolve>(code, ip, funcName, nameSpace, U32(callType));
  else
    ip = emit<OP_CallFunction>(code, ip, funcName, nameSpace, U32(callType));
  return emitConversion(code, ip, TypeReqString, type);
}

TypeReq FuncCallExprNode::getPreferredType() { return TypeReqString; }

U32 SlotAccessNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  if (type == TypeReqNone) return 0;
  precompileIdent(slotName);
  U32 size = 0;
  if (arrayExpr) size += arrayExpr->precompile(TypeReqString) + kFieldIndexSize;
  return size + objectExpr->precompile(TypeReqString) + opsSize(OP_SelectObject, OP_SelectField) +
         opSize(loadFieldOp(type));
}

U32 SlotAccessNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  if (type == TypeReqNone) return ip;
  if (arrayExpr) {
    ip = arrayExpr->compile(code, ip, TypeReqString);
    ip = emit<OP_AdvanceString>(code, ip);
  }
  ip = objectExpr->compile(code, ip, TypeReqString);
  ip = emit<OP_SelectObject>(code, ip);
  ip = emit<OP_SelectField>(code, ip, slotName);
  if (arrayExpr) ip = emitFieldIndex(code, ip);
  return emit(code, ip, loadFieldOp(type));
}

TypeReq SlotAccessNode::getPreferredType() { return TypeReqNone; }

U32 InternalSlotAccessNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  if (type == TypeReqNone) return 0;
  return objectExpr->precompile(TypeReqString) + opSize(OP_SelectObject) + slotExpr->precompile(TypeReqString) +
         opSize(OP_SelectInternalObject) + convSize(TypeReqUInt, type);
}

U32 InternalSlotAccessNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  if (type == TypeReqNone) return ip;
  ip = objectExpr->compile(code, ip, TypeReqString);
  ip = emit<OP_SelectObject>(code, ip);
  ip = slotExpr->compile(code, ip, TypeReqString);
  ip = emit<OP_SelectInternalObject>(code, ip, recurse);
  return emitConversion(code, ip, TypeReqUInt, type);
}

TypeReq InternalSlotAccessNode::getPreferredType() { return TypeReqUInt; }

U32 SlotAssignNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  precompileIdent(slotName);
  U32 size = valueExpr->precompile(TypeReqString) + opSize(OP_AdvanceString);
  if (arrayExpr) size += arrayExpr->precompile(TypeReqString) + kFieldIndexSize;
  if (objectExpr)
    size += objectExpr->precompile(TypeReqString) + opSize(OP_SelectObject);
  else
    size += opSize(OP_SelectNewObject);
  return size + opsSize(OP_SelectField, OP_TerminateRewindString, OP_SaveFieldString) + convSize(TypeReqString, type);
}

U32 SlotAssignNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  ip = valueExpr->compile(code, ip, TypeReqString);
  ip = emit<OP_AdvanceString>(code, ip);
  if (arrayExpr) {
    ip = arrayExpr->compile(code, ip, TypeReqString);
    ip = emit<OP_AdvanceString>(code, ip);
  }
  if (objectExpr) {
    ip = objectExpr->compile(code, ip, TypeReqString);
    ip = emit<OP_SelectObject>(code, ip);
  } else {
    ip = emit<OP_SelectNewObject>(code, ip);
  }
  ip = emit<OP_SelectField>(code, ip, slotName);
  if (arrayExpr) ip = emitFieldIndex(code, ip);
  ip = emit<OP_TerminateRewindString>(code, ip);
  ip = emit<OP_SaveFieldString>(code, ip);
  return emitConversion(code, ip, TypeReqString, type);
}

TypeReq SlotAssignNode::getPreferredType() { return TypeReqString; }

U32 SlotAssignOpNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  assignOpTypeOp(op, subType, operand);
  precompileIdent(slotName);
  U32 size = valueExpr->precompile(subType);
  if (arrayExpr) size += arrayExpr->precompile(TypeReqString) + kFieldIndexSize;
  size += objectExpr->precompile(TypeReqString) + opsSize(OP_SelectObject, OP_SelectField);
  return size + opSize(loadFieldOp(subType)) + opSize(operand) + opSize(saveFieldOp(subType)) +
         convSize(subType, type);
}

U32 SlotAssignOpNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  ip = valueExpr->compile(code, ip, subType);
  if (arrayExpr) {
    ip = arrayExpr->compile(code, ip, TypeReqString);
    ip = emit<OP_AdvanceString>(code, ip);
  }
  ip = objectExpr->compile(code, ip, TypeReqString);
  ip = emit<OP_SelectObject>(code, ip);
  ip = emit<OP_SelectField>(code, ip, slotName);
  if (arrayExpr) ip = emitFieldIndex(code, ip);
  ip = emit(code, ip, loadFieldOp(subType));
  ip = emit(code, ip, operand);
  ip = emit(code, ip, saveFieldOp(subType));
  return emitConversion(code, ip, subType, type);
}

TypeReq SlotAssignOpNode::getPreferredType() {
  assignOpTypeOp(op, subType, operand);
  return subType;
}

U32 ObjectDeclNode::precompileSubObject(bool) {
  GUARD_DEPTH(0)
  U32 argSize = 0;
  for (StmtNode* walk = argList; walk; walk = walk->next)
    argSize += static_cast<ExprNode*>(walk)->precompile(TypeReqString) + opSize(OP_PushArgument);
  U32 nameSize = objectNameExpr->precompile(TypeReqString);
  U32 classSize = classNameExpr->precompile(TypeReqString);
  U32 slotSize = 0;
  for (StmtNode* walk = slotDecls; walk; walk = walk->next)
    slotSize += static_cast<ExprNode*>(walk)->precompile(TypeReqNone);
  U32 subSize = 0;
  for (StmtNode* walk = subObjects; walk; walk = walk->next)
    subSize += static_cast<ObjectDeclNode*>(walk)->precompileSubObject(false);
  precompileIdent(parentObject);
  failOffset = opSize(OP_PushFrame) + classSize + nameSize + opsSize(OP_PushArgument, OP_PushArgument) + argSize +
               opSize(OP_CreateObject) + slotSize + opSize(OP_AddObject) + subSize + opSize(OP_EndObject);
  return failOffset;
}

U32 ObjectDeclNode::compileSubObject(CodeWriter& code, U32 ip, bool root) {
  GUARD_DEPTH(ip)
  U32 start = ip;
  ip = emit<OP_PushFrame>(code, ip);
  ip = classNameExpr->compile(code, ip, TypeReqString);
  ip = emit<OP_PushArgument>(code, ip);
  ip = objectNameExpr->compile(code, ip, TypeReqString);
  ip = emit<OP_PushArgument>(code, ip);
  for (StmtNode* walk = argList; walk; walk = walk->next) {
    ip = static_cast<ExprNode*>(walk)->compile(code, ip, TypeReqString);
    ip = emit<OP_PushArgument>(code, ip);
  }
  ip = emit<OP_CreateObject>(code, ip, parentObject, isDatablock, isClassNameInternal, isMessage, start + failOffset);
  for (StmtNode* walk = slotDecls; walk; walk = walk->next)
    ip = static_cast<ExprNode*>(walk)->compile(code, ip, TypeReqNone);
  ip = emit<OP_AddObject>(code, ip, root);
  for (StmtNode* walk = subObjects; walk; walk = walk->next)
    ip = static_cast<ObjectDeclNode*>(walk)->compileSubObject(code, ip, false);
  return emit<OP_EndObject>(code, ip, root || isDatablock);
}

U32 ObjectDeclNode::precompile(TypeReq type) {
  GUARD_DEPTH(0)
  return opSize(OP_LoadImmediateInt) + precompileSubObject(true) + convSize(TypeReqUInt, type);
}

U32 ObjectDeclNode::compile(CodeWriter& code, U32 ip, TypeReq type) {
  GUARD_DEPTH(ip)
  ip = emit<OP_LoadImmediateInt>(code, ip, 0);
  ip = compileSubObject(code, ip, true);
  return emitConversion(code, ip, TypeReqUInt, type);
}

TypeReq ObjectDeclNode::getPreferredType() { return TypeReqUInt; }
