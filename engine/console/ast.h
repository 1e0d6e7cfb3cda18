/*
 * Declares the tree that stands between the script parser and the bytecode writer. The parser
 * creates nodes through the static alloc methods and strings statements, arguments and field lists
 * together through the next pointer that all nodes inherit. Code is made in two walks: a
 * precompile walk, which has no code writer, and then a compile walk, which receives the writer
 * and the current position ip. Offsets, table indices and operand types are node fields, so they
 * outlast a single call. Expressions are statements as well, and add a requested result type to
 * both walks.
 */
#pragma once
// Syntax tree of the script language. Nodes live in the compiler's scratch
// memory (consoleAlloc) and are never destroyed one by one, so they hold
// only plain data.
#include "console/compiler.h"
#include "platform/types.h"

using Compiler::CodeWord;
using Compiler::CodeWriter;
using Compiler::TypeReq;

// With a single next pointer a node can be in only one chain at a time, so the same node cannot be
// placed in two lists.
class StmtNode {
 public:
  // Null at the end of the chain. It is typed StmtNode, so a walk over a list of a derived type
  // has to cast.
  StmtNode* next = nullptr;
  // Interned text: nodes share the pointer and do not free it.
  StringTableEntry dbgFileName = nullptr;
  S32 dbgLineNumber = 0;

  StmtNode();
  virtual ~StmtNode() = default;

  // Links node (and its own chain) after the last node of this chain.
  void append(StmtNode* node);
  // Records file and line of the scanner now.
  void setPosition();

  // loopCount is the number of loops around the statement, which lets break and continue tell
  // whether there is a loop to act on.
  virtual U32 precompileStmt(U32 loopCount) = 0;
  // Code for the statement starts at ip, and the result is the position after it, where the next
  // statement starts. continuePoint and breakPoint are the jump targets of the innermost loop and
  // are handed down through nested blocks.
  virtual U32 compileStmt(CodeWriter& code, U32 ip, U32 continuePoint, U32 breakPoint) = 0;
  // Not pure, so only statements that care about the package need their own version.
  virtual void setPackage(StringTableEntry packageName);

  void* operator new(size_t size) { return consoleAlloc(U32(size)); }
  // The virtual destructor makes the language look up an operator delete. Without this empty one
  // it would find the global one, and deleting a node would hand scratch memory to the heap.
  void operator delete(void*) {}
};

// Needs no field for its target, since compileStmt receives it as breakPoint.
class BreakStmtNode : public StmtNode {
 public:
  static BreakStmtNode* alloc();
  U32 precompileStmt(U32 loopCount) override;
  U32 compileStmt(CodeWriter& code, U32 ip, U32 continuePoint, U32 breakPoint) override;
};

// Uses continuePoint; in a for loop the end expression still has to run before the next test.
class ContinueStmtNode : public StmtNode {
 public:
  static ContinueStmtNode* alloc();
  U32 precompileStmt(U32 loopCount) override;
  U32 compileStmt(CodeWriter& code, U32 ip, U32 continuePoint, U32 breakPoint) override;
};

// Lets an expression stand alone as a statement: the two statement methods are implemented once
// here, and each concrete expression supplies the three typed ones.
class ExprNode : public StmtNode {
 public:
  U32 precompileStmt(U32 loopCount) override;
  U32 compileStmt(CodeWriter& code, U32 ip, U32 continuePoint, U32 breakPoint) override;
  // type is the form in which the parent wants the result. Both walks have to be asked for the
  // same type, because the code for a conversion depends on it.
  virtual U32 precompile(TypeReq type) = 0;
  virtual U32 compile(CodeWriter& code, U32 ip, TypeReq type) = 0;
  // The form the expression yields most directly. Parents use it to pick, for example, between an
  // integer and a float test.
  virtual TypeReq getPreferredType() = 0;
};

class ReturnStmtNode : public StmtNode {
 public:
  // Null for a return without a value.
  ExprNode* expr = nullptr;
  static ReturnStmtNode* alloc(ExprNode* expr);
  U32 precompileStmt(U32 loopCount) override;
  U32 compileStmt(CodeWriter& code, U32 ip, U32 continuePoint, U32 breakPoint) override;
};

// Also stands for a case of a switch: the cases form a chain through elseBlock, which
// propagateSwitchExpr turns into ordinary tests.
class IfStmtNode : public StmtNode {
 public:
  ExprNode* testExpr = nullptr;
  StmtNode* ifBlock = nullptr;
  // Null when there is no else.
  StmtNode* elseBlock = nullptr;
  U32 endifOffset = 0;
  U32 elseOffset = 0;
  // Whether the test is evaluated as an integer rather than a float.
  bool integer = false;
  bool propagate = false;  // the else-block is the next case of a switch

  static IfStmtNode* alloc(S32 lineNumber, ExprNode* testExpr, StmtNode* ifBlock, StmtNode* elseBlock,
                           bool propagate);
  // Rewrites a parsed case chain into the tests of a switch on switchExpr.
  void propagateSwitchExpr(ExprNode* switchExpr, bool string);
  // Builds the test for a case with several values: "case 1 or 2" on %x becomes %x == 1 || %x ==
  // 2. With string set, the values are compared as text.
  ExprNode* getSwitchOR(ExprNode* left, ExprNode* list, bool string);
  U32 precompileStmt(U32 loopCount) override;
  U32 compileStmt(CodeWriter& code, U32 ip, U32 continuePoint, U32 breakPoint) override;
};

// One node type serves while, for and do loops; which expressions are set and isDoLoop make the
// difference.
class LoopStmtNode : public StmtNode {
 public:
  ExprNode* testExpr = nullptr;
  // Used by for loops, as is endLoopExpr; a while or do loop has neither.
  ExprNode* initExpr = nullptr;
  ExprNode* endLoopExpr = nullptr;
  StmtNode* loopBlock = nullptr;
  // The block of a do loop runs once before the first test.
  bool isDoLoop = false;
  // Where break leaves the loop; continueOffset is where continue resumes within it.
  U32 breakOffset = 0;
  U32 continueOffset = 0;
  U32 loopBlockStartOffset = 0;
  bool integer = false;

  static LoopStmtNode* alloc(S32 lineNumber, ExprNode* initExpr, ExprNode* testExpr, ExprNode* endLoopExpr,
                             StmtNode* loopBlock, bool isDoLoop);
  U32 precompileStmt(U32 loopCount) override;
  U32 compileStmt(CodeWriter& code, U32 ip, U32 continuePoint, U32 breakPoint) override;
};

class TTagSetStmtNode : public StmtNode {
 public:
  StringTableEntry tag = nullptr;
  ExprNode* valueExpr = nullptr;
  ExprNode* stringExpr = nullptr;
  static TTagSetStmtNode* alloc(StringTableEntry tag, ExprNode* valueExpr, ExprNode* stringExpr);
  U32 precompileStmt(U32 loopCount) override;
  U32 compileStmt(CodeWriter& code, U32 ip, U32 continuePoint, U32 breakPoint) override;
};

// Needed ahead of its definition because the parameters of a function are VarNode objects.
class VarNode;

// A declaration is a statement that contains its whole body, so executing it has to jump past the
// body's code.
class FunctionDeclStmtNode : public StmtNode {
 public:
  StringTableEntry fnName = nullptr;
  // The first parameter; the others follow through next.
  VarNode* args = nullptr;
  StmtNode* stmts = nullptr;
  // Null for "function foo()", and Foo for "function Foo::bar()".
  StringTableEntry nameSpace = nullptr;
  StringTableEntry package = nullptr;
  // Marks the end of the body, for the jump past it.
  U32 endOffset = 0;
  U32 argc = 0;
  // Line of "function"; the node's own line is that of the closing brace.
  S32 declLineNumber = 0;

  static FunctionDeclStmtNode* alloc(S32 declLine, StringTableEntry fnName, StringTableEntry nameSpace, VarNode* args,
                                     StmtNode* stmts);
  U32 precompileStmt(U32 loopCount) override;
  U32 compileStmt(CodeWriter& code, U32 ip, U32 continuePoint, U32 breakPoint) override;
  // alloc has no package parameter, so the name arrives here, after the node has been built.
  void setPackage(StringTableEntry packageName) override;
};

// Only shares the operands. The typed methods stay pure, so this class cannot be created itself.
class BinaryExprNode : public ExprNode {
 public:
  // The operator as a parser token. The string comparison and the two joining classes take no
  // operator in alloc, because the class already says what is done.
  S32 op = 0;
  ExprNode* left = nullptr;
  ExprNode* right = nullptr;
};

class FloatBinaryExprNode : public BinaryExprNode {
 public:
  static FloatBinaryExprNode* alloc(S32 op, ExprNode* left, ExprNode* right);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

// Only the chosen branch is run, so the code needs jumps around the other one.
class ConditionalExprNode : public ExprNode {
 public:
  ExprNode* testExpr = nullptr;
  ExprNode* trueExpr = nullptr;
  ExprNode* falseExpr = nullptr;
  bool integer = false;
  U32 falseOffset = 0;  // code gen: from the node's first word
  U32 endOffset = 0;
  static ConditionalExprNode* alloc(ExprNode* testExpr, ExprNode* trueExpr, ExprNode* falseExpr);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

// The result is an integer, but the operands need not be: 1.5 < 2 has to compare floats and then
// yields 1.
class IntBinaryExprNode : public BinaryExprNode {
 public:
  // The type in which both operands are evaluated, separate from the type the parent asks for.
  TypeReq subType = Compiler::TypeReqNone;
  // The instruction that belongs to op.
  U32 operand = 0;
  static IntBinaryExprNode* alloc(S32 op, ExprNode* left, ExprNode* right);
  // Derives subType and operand from op, so it has to run before either is used.
  void getSubTypeOperand();
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

// Text comparison: "a" $= "a" has eq true, and the negated form !$= has it false.
class StreqExprNode : public BinaryExprNode {
 public:
  bool eq = true;
  static StreqExprNode* alloc(ExprNode* left, ExprNode* right, bool eq);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

class StrcatExprNode : public BinaryExprNode {
 public:
  // Character put between the two texts, 0 for none: "a" SPC "b" uses a space and gives "a b",
  // while "a" @ "b" gives "ab".
  S32 appendChar = 0;
  static StrcatExprNode* alloc(ExprNode* left, ExprNode* right, S32 appendChar);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

// Joins several array indices into one text with underscores: %x[1,2] looks up the index "1_2".
class CommaCatExprNode : public BinaryExprNode {
 public:
  static CommaCatExprNode* alloc(ExprNode* left, ExprNode* right);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

// Logical and bitwise not, !x and ~x.
class IntUnaryExprNode : public ExprNode {
 public:
  S32 op = 0;
  ExprNode* expr = nullptr;
  // Whether the operand is tested as an integer; otherwise a float operand keeps its fraction, so
  // that !0.5 is 0.
  bool integer = false;
  static IntUnaryExprNode* alloc(S32 op, ExprNode* expr);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

// Arithmetic negation, as in -%x.
class FloatUnaryExprNode : public ExprNode {
 public:
  S32 op = 0;
  ExprNode* expr = nullptr;
  static FloatUnaryExprNode* alloc(S32 op, ExprNode* expr);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

class VarNode : public ExprNode {
 public:
  StringTableEntry varName = nullptr;
  // Null for a plain variable; for %x[3] it is the expression for the index.
  ExprNode* arrayIndex = nullptr;
  static VarNode* alloc(StringTableEntry varName, ExprNode* arrayIndex);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

class IntNode : public ExprNode {
 public:
  S32 value = 0;
  // Table position of the constant when it is wanted in a form that is not written directly into
  // the code.
  U32 index = 0;
  static IntNode* alloc(S32 value);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

class FloatNode : public ExprNode {
 public:
  F64 value = 0;
  U32 index = 0;
  static FloatNode* alloc(F64 value);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

class StrConstNode : public ExprNode {
 public:
  // A plain character buffer, not an interned entry like the names in other nodes, so it must not
  // be compared by pointer.
  char* str = nullptr;
  // The text as a number, for when a string such as "12" is used in arithmetic.
  F64 fVal = 0;
  U32 index = 0;
  // Set for single-quoted text, which is a tagged string.
  bool tag = false;
  bool doc = false;
  static StrConstNode* alloc(const char* str, bool tag, bool doc = false);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

// A bare word used as a value, such as the name of an object. Unlike StrConstNode it keeps an
// interned entry.
class ConstantNode : public ExprNode {
 public:
  StringTableEntry value = nullptr;
  F64 fVal = 0;
  U32 index = 0;
  static ConstantNode* alloc(StringTableEntry value);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

// An assignment is itself an expression, so %a = %b = 3 nests one node in another and stores 3 in
// both.
class AssignExprNode : public ExprNode {
 public:
  StringTableEntry varName = nullptr;
  ExprNode* expr = nullptr;
  ExprNode* arrayIndex = nullptr;
  // The type in which the value is evaluated and stored.
  TypeReq subType = Compiler::TypeReqNone;
  static AssignExprNode* alloc(StringTableEntry varName, ExprNode* arrayIndex, ExprNode* expr);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

// Parser value of an assignment operator: "+=" 5 gives {'+', 5}.
struct AssignDecl {
  S32 token;
  ExprNode* expr;
};

// Reads, changes and stores one variable: with %x at 2, %x += 5 leaves 7.
class AssignOpExprNode : public ExprNode {
 public:
  StringTableEntry varName = nullptr;
  ExprNode* expr = nullptr;
  ExprNode* arrayIndex = nullptr;
  S32 op = 0;
  // Instruction for op, matched with subType, the type in which it works.
  U32 operand = 0;
  TypeReq subType = Compiler::TypeReqNone;
  static AssignOpExprNode* alloc(StringTableEntry varName, ExprNode* arrayIndex, ExprNode* expr, S32 op);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

class TTagDerefNode : public ExprNode {
 public:
  ExprNode* expr = nullptr;
  U32 index = 0;
  static TTagDerefNode* alloc(ExprNode* expr);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

class TTagExprNode : public ExprNode {
 public:
  StringTableEntry tag = nullptr;
  static TTagExprNode* alloc(StringTableEntry tag);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

class FuncCallExprNode : public ExprNode {
 public:
  // foo() is a FunctionCall, %obj.foo() a MethodCall and Parent::foo() a ParentCall.
  enum { FunctionCall = 0, MethodCall = 1, ParentCall = 2 };
  StringTableEntry funcName = nullptr;
  // Null when the call names no namespace.
  StringTableEntry nameSpace = nullptr;
  // In a method call the object itself comes first, so %obj.foo(1) has two entries here.
  ExprNode* args = nullptr;
  S32 callType = FunctionCall;
  static FuncCallExprNode* alloc(StringTableEntry funcName, StringTableEntry nameSpace, ExprNode* args, bool dot);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

// Parser values of field and internal-object access.
struct SlotDecl {
  // Holds the parts of %obj.field[i] until the parser knows whether the field is read or assigned;
  // array is null without an index.
  ExprNode* object;
  StringTableEntry slotName;
  ExprNode* array;
};

struct InternalSlotDecl {
  ExprNode* object;
  ExprNode* slotExpr;
  // False for ->, which looks among the direct children; true for -->, which searches deeper
  // levels as well.
  bool recurse;
};

class SlotAccessNode : public ExprNode {
 public:
  ExprNode* objectExpr = nullptr;
  ExprNode* arrayExpr = nullptr;
  StringTableEntry slotName = nullptr;
  static SlotAccessNode* alloc(ExprNode* objectExpr, ExprNode* arrayExpr, StringTableEntry slotName);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

class InternalSlotAccessNode : public ExprNode {
 public:
  ExprNode* objectExpr = nullptr;
  ExprNode* slotExpr = nullptr;
  bool recurse = false;
  static InternalSlotAccessNode* alloc(ExprNode* objectExpr, ExprNode* slotExpr, bool recurse);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

class SlotAssignNode : public ExprNode {
 public:
  // Null for a field in an object body, where the target is the object being created.
  ExprNode* objectExpr = nullptr;
  ExprNode* arrayExpr = nullptr;
  StringTableEntry slotName = nullptr;
  ExprNode* valueExpr = nullptr;
  static SlotAssignNode* alloc(ExprNode* objectExpr, ExprNode* arrayExpr, StringTableEntry slotName,
                               ExprNode* valueExpr);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

class SlotAssignOpNode : public ExprNode {
 public:
  ExprNode* objectExpr = nullptr;
  ExprNode* arrayExpr = nullptr;
  StringTableEntry slotName = nullptr;
  S32 op = 0;
  ExprNode* valueExpr = nullptr;
  U32 operand = 0;
  TypeReq subType = Compiler::TypeReqNone;
  // Takes slotName before arrayExpr, the reverse of SlotAssignNode::alloc; the two calls cannot be
  // copied from each other.
  static SlotAssignOpNode* alloc(ExprNode* objectExpr, StringTableEntry slotName, ExprNode* arrayExpr, S32 op,
                                 ExprNode* valueExpr);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

// Parser value of an object body: fields first, then children.
struct ObjectBlockDecl {
  SlotAssignNode* slots;
  // The class keyword introduces the type here, before its definition below.
  class ObjectDeclNode* decls;
};

// Covers "new Class(Name : Source) { ... }" and datablocks; nested objects are nodes of the same
// type in subObjects.
class ObjectDeclNode : public ExprNode {
 public:
  // An expression rather than a fixed name, so the class can be worked out at run time, as in new
  // (%class)().
  ExprNode* classNameExpr = nullptr;
  // The name after the colon, whose fields are copied to the new object; null without one.
  StringTableEntry parentObject = nullptr;
  ExprNode* objectNameExpr = nullptr;
  ExprNode* argList = nullptr;
  // First field assignment of the body; the rest follow through next, as do the siblings in
  // subObjects.
  SlotAssignNode* slotDecls = nullptr;
  ObjectDeclNode* subObjects = nullptr;
  bool isDatablock = false;
  // Jump target past the rest of the object's code, for when the object cannot be created.
  U32 failOffset = 0;
  bool isClassNameInternal = false;
  bool isMessage = false;

  static ObjectDeclNode* alloc(ExprNode* classNameExpr, ExprNode* objectNameExpr, ExprNode* argList,
                               StringTableEntry parentObject, SlotAssignNode* slotDecls, ObjectDeclNode* subObjects,
                               bool isDatablock, bool classNameInternal, bool isMessage);
  U32 precompileSubObject(bool);
  U32 compileSubObject(CodeWriter& code, U32 ip, bool);
  U32 precompile(TypeReq type) override;
  U32 compile(CodeWriter& code, U32 ip, TypeReq type) override;
  TypeReq getPreferredType() override;
};

// The statement chain of the current parse; each top-level declaration is
// appended as soon as it is reduced.
extern StmtNode* gStatementList;
