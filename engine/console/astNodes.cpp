// Construction of syntax-tree nodes and the rewrites done while parsing.
#include <strings.h>

#include <cstring>

#include <vector>

#include "console/ast.h"
#include "console/scan.h"
#include "gram.tab.h"

// Builds the syntax tree from the bottom up: an alloc method makes a node around children that
// already exist and stores the pointers it is given. Only the text of string constants is copied,
// into scratch memory that dies with its reset. The constructor stamps the node with the scanner's
// current file and line. Statements and list items chain through next; the values of a switch case
// arrive as such a list and are rewritten into ordinary tests once the switch expression is known.
StmtNode::StmtNode() { setPosition(); }

// The position is the scanner's at the moment of construction. A node built around a finished body
// would get the line reached after that body, so alloc for ifs and loops overwrites the line with
// one passed in.
void StmtNode::setPosition() {
  dbgFileName = CSGetCurrentFile();
  dbgLineNumber = CSGetCurrentLine();
}

// Walks from this node to the end of its chain, so the cost grows with the chain's length. A node
// that already heads a chain brings it along whole; appending one that is already in this chain
// would close a loop and the next walk would never end.
void StmtNode::append(StmtNode* node) {
  StmtNode* walk = this;
  while (walk->next) walk = walk->next;
  walk->next = node;
}

// Does nothing by default, so a package name can be given to any statement; function declarations
// override this to keep it.
void StmtNode::setPackage(StringTableEntry) {}

void FunctionDeclStmtNode::setPackage(StringTableEntry packageName) { package = packageName; }

BreakStmtNode* BreakStmtNode::alloc() { return new BreakStmtNode(); }

ContinueStmtNode* ContinueStmtNode::alloc() { return new ContinueStmtNode(); }

ReturnStmtNode* ReturnStmtNode::alloc(ExprNode* expr) {
  ReturnStmtNode* node = new ReturnStmtNode();
  node->expr = expr;
  return node;
}

IfStmtNode* IfStmtNode::alloc(S32 lineNumber, ExprNode* testExpr, StmtNode* ifBlock, StmtNode* elseBlock,
                              bool propagate) {
  IfStmtNode* node = new IfStmtNode();
  node->dbgLineNumber = lineNumber;
  node->testExpr = testExpr;
  node->ifBlock = ifBlock;
  node->elseBlock = elseBlock;
  // True when the else branch is the next case of the same switch; propagateSwitchExpr casts
  // elseBlock to IfStmtNode on the strength of this flag.
  node->propagate = propagate;
  return node;
}

// (s == a) || ((s == b) || (s == c)) for the case values a, b, c; the
// switch expression node is shared by every comparison.
ExprNode* IfStmtNode::getSwitchOR(ExprNode* left, ExprNode* list, bool string) {
  // Collected first because the links that join the values are cut next. The list needs at least
  // one value, since back() is taken below.
  std::vector<ExprNode*> values;
  for (StmtNode* walk = list; walk; walk = walk->next) values.push_back(static_cast<ExprNode*>(walk));
  // Each value becomes an operand of its own; a link left in place would still tie it to the other
  // case values.
  for (ExprNode* value : values) value->next = nullptr;
  auto compare = [&](ExprNode* value) -> ExprNode* {
    if (string) return StreqExprNode::alloc(left, value, true);
    return IntBinaryExprNode::alloc(T_EQ, left, value);
  };
  ExprNode* test = compare(values.back());
  // Works from the last value but one down to the first: with a, b, c the test starts as c, then i
  // = 1 gives b || c and i = 0 puts a in front. With one value the loop body never runs.
  for (size_t i = values.size() - 1; i-- > 0;) test = IntBinaryExprNode::alloc(T_OR, compare(values[i]), test);
  return test;
}

// Goes down the chain of cases, turning the value list in testExpr into a test of the switch
// expression. It must run once for a chain, as afterwards testExpr no longer holds a list.
void IfStmtNode::propagateSwitchExpr(ExprNode* switchExpr, bool string) {
  for (IfStmtNode* walk = this; walk;) {
    walk->testExpr = getSwitchOR(switchExpr, walk->testExpr, string);
    if (!walk->propagate) break;
    // A null else branch ends the loop even when propagate is set.
    walk = static_cast<IfStmtNode*>(walk->elseBlock);
  }
}

LoopStmtNode* LoopStmtNode::alloc(S32 lineNumber, ExprNode* initExpr, ExprNode* testExpr, ExprNode* endLoopExpr,
                                  StmtNode* loopBlock, bool isDoLoop) {
  LoopStmtNode* node = new LoopStmtNode();
  node->dbgLineNumber = lineNumber;
  node->testExpr = testExpr;
  node->initExpr = initExpr;
  node->endLoopExpr = endLoopExpr;
  node->loopBlock = loopBlock;
  node->isDoLoop = isDoLoop;
  return node;
}

TTagSetStmtNode* TTagSetStmtNode::alloc(StringTableEntry tag, ExprNode* valueExpr, ExprNode* stringExpr) {
  TTagSetStmtNode* node = new TTagSetStmtNode();
  node->tag = tag;
  node->valueExpr = valueExpr;
  node->stringExpr = stringExpr;
  return node;
}

FunctionDeclStmtNode* FunctionDeclStmtNode::alloc(S32 declLine, StringTableEntry fnName, StringTableEntry nameSpace,
                                                  VarNode* args, StmtNode* stmts) {
  FunctionDeclStmtNode* node = new FunctionDeclStmtNode();
  // Kept apart from dbgLineNumber, which stays at the line where the node was constructed.
  node->declLineNumber = declLine;
  node->fnName = fnName;
  node->nameSpace = nameSpace;
  node->args = args;
  node->stmts = stmts;
  return node;
}

// Fills the fields common to the two-operand nodes; the caller then sets what is its own, such as
// eq or appendChar.
template <typename T>
static T* binary(S32 op, ExprNode* left, ExprNode* right) {
  T* node = new T();
  node->op = op;
  node->left = left;
  node->right = right;
  return node;
}

FloatBinaryExprNode* FloatBinaryExprNode::alloc(S32 op, ExprNode* left, ExprNode* right) {
  return binary<FloatBinaryExprNode>(op, left, right);
}

IntBinaryExprNode* IntBinaryExprNode::alloc(S32 op, ExprNode* left, ExprNode* right) {
  return binary<IntBinaryExprNode>(op, left, right);
}

StreqExprNode* StreqExprNode::alloc(ExprNode* left, ExprNode* right, bool eq) {
  // No operator token is passed; eq carries the sense of the comparison, and getSwitchOR passes
  // true to test for equal strings.
  StreqExprNode* node = binary<StreqExprNode>(0, left, right);
  node->eq = eq;
  return node;
}

StrcatExprNode* StrcatExprNode::alloc(ExprNode* left, ExprNode* right, S32 appendChar) {
  StrcatExprNode* node = binary<StrcatExprNode>(0, left, right);
  node->appendChar = appendChar;
  return node;
}

CommaCatExprNode* CommaCatExprNode::alloc(ExprNode* left, ExprNode* right) {
  return binary<CommaCatExprNode>(0, left, right);
}

ConditionalExprNode* ConditionalExprNode::alloc(ExprNode* testExpr, ExprNode* trueExpr, ExprNode* falseExpr) {
  ConditionalExprNode* node = new ConditionalExprNode();
  node->testExpr = testExpr;
  node->trueExpr = trueExpr;
  node->falseExpr = falseExpr;
  return node;
}

IntUnaryExprNode* IntUnaryExprNode::alloc(S32 op, ExprNode* expr) {
  IntUnaryExprNode* node = new IntUnaryExprNode();
  node->op = op;
  node->expr = expr;
  return node;
}

FloatUnaryExprNode* FloatUnaryExprNode::alloc(S32 op, ExprNode* expr) {
  FloatUnaryExprNode* node = new FloatUnaryExprNode();
  node->op = op;
  node->expr = expr;
  return node;
}

VarNode* VarNode::alloc(StringTableEntry varName, ExprNode* arrayIndex) {
  VarNode* node = new VarNode();
  node->varName = varName;
  node->arrayIndex = arrayIndex;
  return node;
}

IntNode* IntNode::alloc(S32 value) {
  IntNode* node = new IntNode();
  node->value = value;
  return node;
}

FloatNode* FloatNode::alloc(F64 value) {
  FloatNode* node = new FloatNode();
  node->value = value;
  return node;
}

StrConstNode* StrConstNode::alloc(const char* str, bool tag, bool doc) {
  StrConstNode* node = new StrConstNode();
  size_t len = strlen(str);
  // The copy includes the closing zero, so "abc" takes 4 bytes. str must not be null, and the
  // caller may reuse its buffer afterwards.
  node->str = static_cast<char*>(consoleAlloc(U32(len + 1)));
  memcpy(node->str, str, len + 1);
  node->tag = tag;
  node->doc = doc;
  return node;
}

ConstantNode* ConstantNode::alloc(StringTableEntry value) {
  ConstantNode* node = new ConstantNode();
  node->value = value;
  return node;
}

AssignExprNode* AssignExprNode::alloc(StringTableEntry varName, ExprNode* arrayIndex, ExprNode* expr) {
  AssignExprNode* node = new AssignExprNode();
  node->varName = varName;
  node->arrayIndex = arrayIndex;
  node->expr = expr;
  return node;
}

AssignOpExprNode* AssignOpExprNode::alloc(StringTableEntry varName, ExprNode* arrayIndex, ExprNode* expr, S32 op) {
  AssignOpExprNode* node = new AssignOpExprNode();
  node->varName = varName;
  node->arrayIndex = arrayIndex;
  node->expr = expr;
  node->op = op;
  return node;
}

TTagDerefNode* TTagDerefNode::alloc(ExprNode* expr) {
  TTagDerefNode* node = new TTagDerefNode();
  node->expr = expr;
  return node;
}

TTagExprNode* TTagExprNode::alloc(StringTableEntry tag) {
  TTagExprNode* node = new TTagExprNode();
  node->tag = tag;
  return node;
}

FuncCallExprNode* FuncCallExprNode::alloc(StringTableEntry funcName, StringTableEntry nameSpace, ExprNode* args,
                                          bool dot) {
  FuncCallExprNode* node = new FuncCallExprNode();
  node->funcName = funcName;
  node->nameSpace = nameSpace;
  node->args = args;
  // The dot flag wins over nameSpace. Without it, Parent in any letter case makes a parent call,
  // and a null or other nameSpace a plain function call.
  if (dot)
    node->callType = MethodCall;
  else if (nameSpace && !strcasecmp(nameSpace, "Parent"))
    node->callType = ParentCall;
  else
    node->callType = FunctionCall;
  return node;
}

SlotAccessNode* SlotAccessNode::alloc(ExprNode* objectExpr, ExprNode* arrayExpr, StringTableEntry slotName) {
  SlotAccessNode* node = new SlotAccessNode();
  node->objectExpr = objectExpr;
  node->arrayExpr = arrayExpr;
  node->slotName = slotName;
  return node;
}

InternalSlotAccessNode* InternalSlotAccessNode::alloc(ExprNode* objectExpr, ExprNode* slotExpr, bool recurse) {
  InternalSlotAccessNode* node = new InternalSlotAccessNode();
  node->objectExpr = objectExpr;
  node->slotExpr = slotExpr;
  node->recurse = recurse;
  return node;
}

SlotAssignNode* SlotAssignNode::alloc(ExprNode* objectExpr, ExprNode* arrayExpr, StringTableEntry slotName,
                                      ExprNode* valueExpr) {
  SlotAssignNode* node = new SlotAssignNode();
  node->objectExpr = objectExpr;
  node->arrayExpr = arrayExpr;
  node->slotName = slotName;
  node->valueExpr = valueExpr;
  return node;
}

// Takes slotName before arrayExpr, the reverse of SlotAssignNode::alloc.
SlotAssignOpNode* SlotAssignOpNode::alloc(ExprNode* objectExpr, StringTableEntry slotName, ExprNode* arrayExpr, S32 op,
                                          ExprNode* valueExpr) {
  SlotAssignOpNode* node = new SlotAssignOpNode();
  node->objectExpr = objectExpr;
  node->slotName = slotName;
  node->arrayExpr = arrayExpr;
  node->op = op;
  node->valueExpr = valueExpr;
  return node;
}

ObjectDeclNode* ObjectDeclNode::alloc(ExprNode* classNameExpr, ExprNode* objectNameExpr, ExprNode* argList,
                                      StringTableEntry parentObject, SlotAssignNode* slotDecls,
                                      ObjectDeclNode* subObjects, bool isDatablock, bool classNameInternal,
                                      bool isMessage) {
  ObjectDeclNode* node = new ObjectDeclNode();
  node->classNameExpr = classNameExpr;
  node->objectNameExpr = objectNameExpr;
  node->argList = argList;
  node->parentObject = parentObject;
  node->slotDecls = slotDecls;
  node->subObjects = subObjects;
  node->isDatablock = isDatablock;
  node->isClassNameInternal = classNameInternal;
  node->isMessage = isMessage;
  return node;
}
