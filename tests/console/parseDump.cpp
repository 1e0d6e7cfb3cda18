/*
 * Parses script text and prints the resulting tree as text, so that tests can compare it.
 * parseScript runs the scanner and parser, which work through global state, and collects their
 * outcome; dumpTree turns the root into lines. There block walks a chain of statements, stmt
 * prints one of them with its line number and nested blocks indented two spaces deeper, and expr
 * writes expressions in prefix form. Node kinds are told apart by dynamic_cast. Each parse begins
 * with consoleAllocReset, so dump a tree before parsing the next script.
 */
#include "parseDump.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "console/ast.h"
#include "console/console.h"
#include "console/scan.h"
#include "gram.tab.h"

namespace corvex::test {

ParsedScript parseScript(const char* text, const char* fileName) {
  consoleAllocReset();
  // The flag is global, so an error from an earlier parse would otherwise be reported for this
  // one.
  CSClearErrorFlag();
  CSSetScanBuffer(text, fileName);
  CSRestart();
  ParsedScript out;
  out.result = CSParse();
  out.errorFlag = CSGetErrorFlag();
  // The parser leaves its tree in a global; the pointer is picked up before another parse replaces
  // it.
  out.root = gStatementList;
  return out;
}

namespace {

std::string quoted(const char* text, char quote) {
  // Allows four characters for each input character, the length of an escape such as \x1F, plus
  // the terminator.
  std::vector<char> buf(strlen(text) * 4 + 1);
  expandEscape(buf.data(), text);
  return quote + std::string(buf.data()) + quote;
}

// Interned names keep the spelling first interned in this run, so they are
// shown in lower case.
std::string nm(const char* name) {
  // A null name prints as nothing.
  std::string out = name ? name : "";
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string opText(S32 op) {
  switch (op) {
    case T_EQ: return "==";
    case T_NE: return "!=";
    case T_GE: return ">=";
    case T_LE: return "<=";
    case T_AND: return "&&";
    case T_OR: return "||";
    case T_SHL: return "<<";
    case T_SHR: return ">>";
    // Single-character operators are their own character code, so '+' needs no case above.
    default: return std::string(1, char(op));
  }
}

// The f suffix separates a float from an integer constant: 2.0 prints as "2f", the integer as "2".
// %g keeps six digits, so values that differ further on print alike.
std::string number(F64 value) {
  char buf[64];
  snprintf(buf, sizeof(buf), "%gf", value);
  return buf;
}

std::string expr(ExprNode* node);

// Puts a space before each element, so a non-empty result starts with one; callers that supply
// their own opening cut it off with substr(1). The cast is unchecked: the chain must hold
// expressions.
std::string exprChain(StmtNode* chain) {
  std::string out;
  for (StmtNode* walk = chain; walk; walk = walk->next) out += " " + expr(static_cast<ExprNode*>(walk));
  return out;
}

// Leaves out the brackets when there is no index.
std::string indexed(const char* name, ExprNode* index) {
  std::string out = nm(name);
  if (index) out += "[" + expr(index) + "]";
  return out;
}

// The first cast that matches wins, so a class derived from another one tested here has to come
// before its base.
std::string expr(ExprNode* node) {
  if (!node) return "<null>";
  if (auto* n = dynamic_cast<IntNode*>(node)) return std::to_string(n->value);
  if (auto* n = dynamic_cast<FloatNode*>(node)) return number(n->value);
  if (auto* n = dynamic_cast<StrConstNode*>(node)) {
    // The doc flag is looked at first; a string that has it never reaches the tag check.
    if (n->doc) return "doc" + quoted(n->str, '"');
    return quoted(n->str, n->tag ? '\'' : '"');
  }
  if (auto* n = dynamic_cast<ConstantNode*>(node)) return nm(n->value);
  if (auto* n = dynamic_cast<VarNode*>(node)) return indexed(n->varName, n->arrayIndex);
  // Integer and float operators print the same; the node class does not show in the text.
  if (auto* n = dynamic_cast<IntBinaryExprNode*>(node))
    return "(" + opText(n->op) + " " + expr(n->left) + " " + expr(n->right) + ")";
  if (auto* n = dynamic_cast<FloatBinaryExprNode*>(node))
    return "(" + opText(n->op) + " " + expr(n->left) + " " + expr(n->right) + ")";
  if (auto* n = dynamic_cast<StreqExprNode*>(node))
    return std::string(n->eq ? "($= " : "(!$= ") + expr(n->left) + " " + expr(n->right) + ")";
  if (auto* n = dynamic_cast<StrcatExprNode*>(node)) {
    // An append character other than newline, tab or space prints as "@".
    const char* name = n->appendChar == '\n' ? "NL" : n->appendChar == '\t' ? "TAB" : n->appendChar == ' ' ? "SPC" : "@";
    return std::string("(") + name + " " + expr(n->left) + " " + expr(n->right) + ")";
  }
  if (auto* n = dynamic_cast<CommaCatExprNode*>(node)) return "(, " + expr(n->left) + " " + expr(n->right) + ")";
  if (auto* n = dynamic_cast<ConditionalExprNode*>(node))
    return "(? " + expr(n->testExpr) + " " + expr(n->trueExpr) + " " + expr(n->falseExpr) + ")";
  if (auto* n = dynamic_cast<IntUnaryExprNode*>(node)) return "(" + opText(n->op) + " " + expr(n->expr) + ")";
  if (auto* n = dynamic_cast<FloatUnaryExprNode*>(node)) return "(neg " + expr(n->expr) + ")";
  if (auto* n = dynamic_cast<TTagDerefNode*>(node)) return "(* " + expr(n->expr) + ")";
  if (auto* n = dynamic_cast<TTagExprNode*>(node)) return "tag:" + nm(n->tag);
  if (auto* n = dynamic_cast<AssignExprNode*>(node))
    return "(= " + indexed(n->varName, n->arrayIndex) + " " + expr(n->expr) + ")";
  if (auto* n = dynamic_cast<AssignOpExprNode*>(node))
    return "(" + opText(n->op) + "= " + indexed(n->varName, n->arrayIndex) + " " + expr(n->expr) + ")";
  if (auto* n = dynamic_cast<FuncCallExprNode*>(node)) {
    // Indexed by callType, so the order must match its values.
    static const char* kinds[] = {"call", "method", "parent"};
    std::string name = n->nameSpace ? nm(n->nameSpace) + "::" + nm(n->funcName) : nm(n->funcName);
    return std::string("(") + kinds[n->callType] + " " + name + exprChain(n->args) + ")";
  }
  if (auto* n = dynamic_cast<SlotAccessNode*>(node))
    return "(. " + expr(n->objectExpr) + " " + indexed(n->slotName, n->arrayExpr) + ")";
  if (auto* n = dynamic_cast<InternalSlotAccessNode*>(node))
    return std::string(n->recurse ? "(--> " : "(-> ") + expr(n->objectExpr) + " " + expr(n->slotExpr) + ")";
  if (auto* n = dynamic_cast<SlotAssignNode*>(node)) {
    // More than one value means a brace list: 1, 2, 3 prints as {1 2 3}, a single value without
    // braces.
    std::string value = n->valueExpr && n->valueExpr->next ? "{" + exprChain(n->valueExpr).substr(1) + "}"
                                                            : expr(n->valueExpr);
    // A slot set inside an object declaration has no object expression of its own.
    return "(.= " + (n->objectExpr ? expr(n->objectExpr) : std::string("<new>")) + " " +
           indexed(n->slotName, n->arrayExpr) + " " + value + ")";
  }
  if (auto* n = dynamic_cast<SlotAssignOpNode*>(node))
    return "(." + opText(n->op) + "= " + expr(n->objectExpr) + " " + indexed(n->slotName, n->arrayExpr) + " " +
           expr(n->valueExpr) + ")";
  if (auto* n = dynamic_cast<ObjectDeclNode*>(node)) {
    std::string out = n->isMessage ? "(newmsg " : n->isDatablock ? "(datablock " : "(new ";
    out += expr(n->classNameExpr) + " " + expr(n->objectNameExpr);
    // Both a null and an empty parent name mean that no parent was given.
    if (n->parentObject && *n->parentObject) out += " :" + nm(n->parentObject);
    if (n->isClassNameInternal) out += " internal";
    if (n->argList) out += " args:" + exprChain(n->argList).substr(1);
    if (n->slotDecls) out += " {" + exprChain(n->slotDecls).substr(1) + "}";
    if (n->subObjects) out += " children:" + exprChain(n->subObjects).substr(1);
    return out + ")";
  }
  return "<unknown>";
}

// Declared early because stmt and block call each other.
void block(std::string& out, StmtNode* chain, int depth);

void stmt(std::string& out, StmtNode* node, int depth) {
  std::string pad(size_t(depth) * 2, ' ');
  std::string head = pad + "[" + std::to_string(node->dbgLineNumber) + "] ";
  if (dynamic_cast<BreakStmtNode*>(node)) {
    out += head + "break\n";
  } else if (dynamic_cast<ContinueStmtNode*>(node)) {
    out += head + "continue\n";
  } else if (auto* n = dynamic_cast<ReturnStmtNode*>(node)) {
    out += head + "return" + (n->expr ? " " + expr(n->expr) : std::string()) + "\n";
  } else if (auto* n = dynamic_cast<IfStmtNode*>(node)) {
    // The propagate flag decides whether the node is shown as a case or a plain if.
    out += head + (n->propagate ? "case " : "if ") + expr(n->testExpr) + "\n";
    block(out, n->ifBlock, depth + 1);
    if (n->elseBlock) {
      // There is no node for the else itself, so this line carries no line number.
      out += pad + "else\n";
      block(out, n->elseBlock, depth + 1);
    }
  } else if (auto* n = dynamic_cast<LoopStmtNode*>(node)) {
    // The test is printed ahead of the body for both kinds, even though a do loop runs it
    // afterwards.
    if (n->isDoLoop)
      out += head + "do-while " + expr(n->testExpr) + "\n";
    else
      out += head + "loop " + (n->initExpr ? expr(n->initExpr) : "-") + "; " + expr(n->testExpr) + "; " +
             (n->endLoopExpr ? expr(n->endLoopExpr) : "-") + "\n";
    block(out, n->loopBlock, depth + 1);
  } else if (auto* n = dynamic_cast<FunctionDeclStmtNode*>(node)) {
    out += head + "function " + (n->nameSpace ? nm(n->nameSpace) + "::" : std::string()) + nm(n->fnName) + "(";
    // Parameters are chained VarNodes; the cast relies on that and does not check it.
    for (StmtNode* a = n->args; a; a = a->next)
      out += nm(static_cast<VarNode*>(a)->varName) + (a->next ? ", " : "");
    out += ")";
    if (n->package) out += " package " + nm(n->package);
    out += "\n";
    block(out, n->stmts, depth + 1);
  } else if (auto* n = dynamic_cast<TTagSetStmtNode*>(node)) {
    out += head + "tag " + nm(n->tag) + "\n";
  } else {
    // Whatever no branch above recognised is taken to be an expression, without a check. A new
    // statement class therefore needs its own branch before this one.
    out += head + expr(static_cast<ExprNode*>(node)) + "\n";
  }
}

void block(std::string& out, StmtNode* chain, int depth) {
  for (StmtNode* walk = chain; walk; walk = walk->next) stmt(out, walk, depth);
}

}  // namespace

// A null root gives an empty string.
std::string dumpTree(StmtNode* root) {
  std::string out;
  block(out, root, 0);
  return out;
}

}  // namespace corvex::test
