/* Grammar of the script language. */
%define api.pure full
%define api.prefix {cs_}

%code requires {
#include "console/ast.h"

// A chain under construction: head for the result, tail for cheap appends.
struct NodeList {
  StmtNode* head;
  StmtNode* tail;
};
}

%code {
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "console/scan.h"
#include "core/stringTable.h"

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#endif

// Room for 200 states at first, doubling up to 10000.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

static int cs_lex(CS_STYPE* value) { return CSNextToken(value); }

static void cs_error(const char* message) {
  // Stack growth failure is the only other message the parser gives.
  if (!strcmp(message, "memory exhausted"))
    CSError("parser stack overflow");
  else
    CSError("parse error");
}

StmtNode* gStatementList = nullptr;
static StmtNode* gStatementTail = nullptr;

static void appendRoot(StmtNode* node) {
  if (!node) return;
  if (!gStatementList)
    gStatementList = node;
  else
    gStatementTail->next = node;
  while (node->next) node = node->next;
  gStatementTail = node;
}

static NodeList listOf(StmtNode* node) {
  NodeList list{node, node};
  if (node)
    while (list.tail->next) list.tail = list.tail->next;
  return list;
}

static NodeList listAppend(NodeList list, StmtNode* node) {
  if (!node) return list;
  if (!list.head) return listOf(node);
  list.tail->next = node;
  list.tail = node;
  while (list.tail->next) list.tail = list.tail->next;
  return list;
}

void CSResetRoot() {
  gStatementList = nullptr;
  gStatementTail = nullptr;
}

S32 CSParse() {
  CSResetRoot();
  try {
    return cs_parse();
  } catch (const std::bad_alloc&) {
    // The scanner cannot go on without memory for its buffer.
    fprintf(stderr, "script scanner: out of memory\n");
    exit(2);
  }
}
}

%union {
  S32 i;
  U32 u;
  F64 f;
  char* str;
  StringTableEntry s;
  StmtNode* stmt;
  ExprNode* expr;
  VarNode* var;
  IfStmtNode* ifnode;
  ObjectDeclNode* od;
  NodeList list;
  SlotDecl slot;
  InternalSlotDecl intslot;
  ObjectBlockDecl odcl;
  AssignDecl asn;
}

/* Keywords carry their line number. */
%token <i> KW_BREAK KW_CASE KW_CONTINUE KW_DATABLOCK KW_DEFAULT KW_DO KW_ELSE KW_FOR KW_FUNCTION KW_IF
%token <i> KW_NAMESPACE KW_NEW KW_NEWMSG KW_OR KW_PACKAGE KW_RETURN KW_SWITCH KW_SWITCHSTR KW_WHILE
%token <s> IDENT VAR TTAG
%token <u> INTCONST
%token <f> FLTCONST
%token <str> STRCONST TAGSTRCONST DOCBLOCK
%token <i> CONCAT
%token <i> T_EQ T_NE T_GE T_LE T_AND T_OR T_COLONCOLON T_MINUSMINUS T_PLUSPLUS T_STREQ T_STRNE T_SHL T_SHR
%token <i> T_PLUSASN T_MINUSASN T_MULASN T_DIVASN T_MODASN T_ANDASN T_XORASN T_ORASN T_SLASN T_SRASN
%token <i> T_ARROW T_ARROWREC
%token <i> '?' '[' ']' '(' ')' '+' '-' '*' '/' '<' '>' '|' '.' '!' ':' ';' '{' '}' ',' '&' '%' '^' '~' '='
%token ILLEGAL

%precedence IFX
%precedence KW_ELSE
%precedence '=' T_PLUSASN T_MINUSASN T_MULASN T_DIVASN T_MODASN T_ANDASN T_XORASN T_ORASN T_SLASN T_SRASN
%left '?' ':'
%left T_OR
%left T_AND
%left '|'
%left '^'
%left '&'
%left T_EQ T_NE
%left '<' '>' T_GE T_LE
%left CONCAT T_STREQ T_STRNE
%left T_SHL T_SHR
%left '+' '-'
%left '*' '/' '%'
%precedence UNARY '!' '~'
%precedence '.' T_ARROW T_ARROWREC

%type <stmt> decl stmt fn_decl_stmt package_decl if_stmt while_stmt for_stmt datablock_decl switch_stmt
%type <list> fn_decl_list statement_list stmt_block var_list var_list_decl case_expr arg_list arg_list_opt
%type <list> slot_assign_list slot_assign_list_opt object_decl_list
%type <ifnode> case_block
%type <expr> expr stmt_expr call_expr class_name object_name_opt index_list expr_opt slot_assign
%type <od> object_decl message_decl
%type <s> parent_opt
%type <list> arg_tail_opt
%type <odcl> object_body_opt
%type <slot> slot_acc
%type <intslot> intslot_acc
%type <asn> assign_op

%%

start
  : decl_list
  ;

decl_list
  : %empty
  | decl_list decl { appendRoot($2); }
  ;

decl
  : stmt
  | fn_decl_stmt
  | package_decl
  ;

package_decl
  : KW_PACKAGE IDENT '{' fn_decl_list '}' ';'
    { $$ = $4.head; for (StmtNode* w = $$; w; w = w->next) w->setPackage($2); }
  ;

fn_decl_list
  : fn_decl_stmt { $$ = listOf($1); }
  | fn_decl_list fn_decl_stmt { $$ = listAppend($1, $2); }
  ;

fn_decl_stmt
  : KW_FUNCTION IDENT '(' var_list_decl ')' '{' statement_list '}'
    { $$ = FunctionDeclStmtNode::alloc($1, $2, nullptr, (VarNode*)$4.head, $7.head); }
  | KW_FUNCTION IDENT T_COLONCOLON IDENT '(' var_list_decl ')' '{' statement_list '}'
    { $$ = FunctionDeclStmtNode::alloc($1, $4, $2, (VarNode*)$6.head, $9.head); }
  ;

var_list_decl
  : %empty { $$ = NodeList{nullptr, nullptr}; }
  | var_list
  ;

var_list
  : VAR { $$ = listOf(VarNode::alloc($1, nullptr)); }
  | var_list ',' VAR { $$ = listAppend($1, VarNode::alloc($3, nullptr)); }
  ;

statement_list
  : %empty { $$ = NodeList{nullptr, nullptr}; }
  | statement_list stmt { $$ = listAppend($1, $2); }
  ;

stmt
  : if_stmt
  | while_stmt
  | for_stmt
  | datablock_decl
  | switch_stmt
  | KW_BREAK ';' { $$ = BreakStmtNode::alloc(); }
  | KW_CONTINUE ';' { $$ = ContinueStmtNode::alloc(); }
  | KW_RETURN ';' { $$ = ReturnStmtNode::alloc(nullptr); }
  | KW_RETURN expr ';' { $$ = ReturnStmtNode::alloc($2); }
  | stmt_expr ';' { $$ = $1; }
  | TTAG '=' expr ';' { $$ = TTagSetStmtNode::alloc($1, $3, nullptr); }
  | TTAG '=' expr ',' expr ';' { $$ = TTagSetStmtNode::alloc($1, $3, $5); }
  | DOCBLOCK { $$ = StrConstNode::alloc($1, false, true); }
  ;

stmt_block
  : '{' statement_list '}' { $$ = $2; }
  | stmt { $$ = listOf($1); }
  ;

if_stmt
  : KW_IF '(' expr ')' stmt_block %prec IFX
    { $$ = IfStmtNode::alloc($1, $3, $5.head, nullptr, false); }
  | KW_IF '(' expr ')' stmt_block KW_ELSE stmt_block
    { $$ = IfStmtNode::alloc($1, $3, $5.head, $7.head, false); }
  ;

while_stmt
  : KW_WHILE '(' expr ')' stmt_block
    { $$ = LoopStmtNode::alloc($1, nullptr, $3, nullptr, $5.head, false); }
  | KW_DO stmt_block KW_WHILE '(' expr ')'
    { $$ = LoopStmtNode::alloc($3, nullptr, $5, nullptr, $2.head, true); }
  ;

for_stmt
  : KW_FOR '(' expr_opt ';' expr_opt ';' expr_opt ')' stmt_block
    { $$ = LoopStmtNode::alloc($1, $3, $5 ? $5 : IntNode::alloc(1), $7, $9.head, false); }
  ;

expr_opt
  : %empty { $$ = nullptr; }
  | expr
  ;

switch_stmt
  : KW_SWITCH '(' expr ')' '{' case_block '}'
    { $6->propagateSwitchExpr($3, false); $$ = $6; }
  | KW_SWITCHSTR '(' expr ')' '{' case_block '}'
    { $6->propagateSwitchExpr($3, true); $$ = $6; }
  ;

case_block
  : KW_CASE case_expr ':' statement_list
    { $$ = IfStmtNode::alloc($1, (ExprNode*)$2.head, $4.head, nullptr, false); }
  | KW_CASE case_expr ':' statement_list KW_DEFAULT ':' statement_list
    { $$ = IfStmtNode::alloc($1, (ExprNode*)$2.head, $4.head, $7.head, false); }
  | KW_CASE case_expr ':' statement_list case_block
    { $$ = IfStmtNode::alloc($1, (ExprNode*)$2.head, $4.head, $5, true); }
  ;

case_expr
  : expr { $$ = listOf($1); }
  | case_expr KW_OR expr { $$ = listAppend($1, $3); }
  ;

datablock_decl
  : KW_DATABLOCK IDENT '(' IDENT parent_opt ')' '{' slot_assign_list '}' ';'
    { $$ = ObjectDeclNode::alloc(ConstantNode::alloc($2), ConstantNode::alloc($4), nullptr, $5,
                                 (SlotAssignNode*)$8.head, nullptr, true, false, false); }
  ;

object_decl
  : KW_NEW class_name '(' object_name_opt parent_opt arg_tail_opt ')' '{' object_body_opt '}'
    { $$ = ObjectDeclNode::alloc($2, $4, (ExprNode*)$6.head, $5, $9.slots, $9.decls, false, false, false); }
  | KW_NEW class_name '(' object_name_opt parent_opt arg_tail_opt ')'
    { $$ = ObjectDeclNode::alloc($2, $4, (ExprNode*)$6.head, $5, nullptr, nullptr, false, false, false); }
  | KW_NEW class_name '(' '[' object_name_opt ']' parent_opt arg_tail_opt ')' '{' object_body_opt '}'
    { $$ = ObjectDeclNode::alloc($2, $5, (ExprNode*)$8.head, $7, $11.slots, $11.decls, false, true, false); }
  | KW_NEW class_name '(' '[' object_name_opt ']' parent_opt arg_tail_opt ')'
    { $$ = ObjectDeclNode::alloc($2, $5, (ExprNode*)$8.head, $7, nullptr, nullptr, false, true, false); }
  ;

message_decl
  : KW_NEWMSG class_name '(' object_name_opt parent_opt ')' '{' slot_assign_list_opt '}'
    { $$ = ObjectDeclNode::alloc($2, $4, nullptr, $5, (SlotAssignNode*)$8.head, nullptr, false, false, true); }
  | KW_NEWMSG class_name '(' object_name_opt parent_opt ')'
    { $$ = ObjectDeclNode::alloc($2, $4, nullptr, $5, nullptr, nullptr, false, false, true); }
  ;

class_name
  : IDENT { $$ = ConstantNode::alloc($1); }
  | '(' expr ')' { $$ = $2; }
  ;

object_name_opt
  : %empty { $$ = StrConstNode::alloc("", false); }
  | expr
  ;

parent_opt
  : %empty { $$ = StringTable->insert(""); }
  | ':' IDENT { $$ = $2; }
  ;

arg_tail_opt
  : %empty { $$ = NodeList{nullptr, nullptr}; }
  | ',' arg_list { $$ = $2; }
  ;

object_body_opt
  : %empty { $$ = ObjectBlockDecl{nullptr, nullptr}; }
  | slot_assign_list { $$ = ObjectBlockDecl{(SlotAssignNode*)$1.head, nullptr}; }
  | object_decl_list { $$ = ObjectBlockDecl{nullptr, (ObjectDeclNode*)$1.head}; }
  | slot_assign_list object_decl_list
    { $$ = ObjectBlockDecl{(SlotAssignNode*)$1.head, (ObjectDeclNode*)$2.head}; }
  ;

object_decl_list
  : object_decl ';' { $$ = listOf($1); }
  | object_decl_list object_decl ';' { $$ = listAppend($1, $2); }
  ;

slot_assign_list_opt
  : %empty { $$ = NodeList{nullptr, nullptr}; }
  | slot_assign_list
  ;

slot_assign_list
  : slot_assign { $$ = listOf($1); }
  | slot_assign_list slot_assign { $$ = listAppend($1, $2); }
  ;

slot_assign
  : IDENT '=' expr ';'
    { $$ = SlotAssignNode::alloc(nullptr, nullptr, $1, $3); }
  | KW_DATABLOCK '=' expr ';'
    { $$ = SlotAssignNode::alloc(nullptr, nullptr, StringTable->insert("datablock"), $3); }
  | IDENT '[' index_list ']' '=' expr ';'
    { $$ = SlotAssignNode::alloc(nullptr, $3, $1, $6); }
  ;

stmt_expr
  : call_expr
  | object_decl { $$ = $1; }
  | message_decl { $$ = $1; }
  | VAR '=' expr { $$ = AssignExprNode::alloc($1, nullptr, $3); }
  | VAR '[' index_list ']' '=' expr { $$ = AssignExprNode::alloc($1, $3, $6); }
  | VAR assign_op { $$ = AssignOpExprNode::alloc($1, nullptr, $2.expr, $2.token); }
  | VAR '[' index_list ']' assign_op { $$ = AssignOpExprNode::alloc($1, $3, $5.expr, $5.token); }
  | slot_acc assign_op
    { $$ = SlotAssignOpNode::alloc($1.object, $1.slotName, $1.array, $2.token, $2.expr); }
  | slot_acc '=' expr
    { $$ = SlotAssignNode::alloc($1.object, $1.array, $1.slotName, $3); }
  | slot_acc '=' '{' arg_list '}'
    { $$ = SlotAssignNode::alloc($1.object, $1.array, $1.slotName, (ExprNode*)$4.head); }
  ;

assign_op
  : T_PLUSPLUS { $$ = AssignDecl{'+', FloatNode::alloc(1)}; }
  | T_MINUSMINUS { $$ = AssignDecl{'-', FloatNode::alloc(1)}; }
  | T_PLUSASN expr { $$ = AssignDecl{'+', $2}; }
  | T_MINUSASN expr { $$ = AssignDecl{'-', $2}; }
  | T_MULASN expr { $$ = AssignDecl{'*', $2}; }
  | T_DIVASN expr { $$ = AssignDecl{'/', $2}; }
  | T_MODASN expr { $$ = AssignDecl{'%', $2}; }
  | T_ANDASN expr { $$ = AssignDecl{'&', $2}; }
  | T_XORASN expr { $$ = AssignDecl{'^', $2}; }
  | T_ORASN expr { $$ = AssignDecl{'|', $2}; }
  | T_SLASN expr { $$ = AssignDecl{T_SHL, $2}; }
  | T_SRASN expr { $$ = AssignDecl{T_SHR, $2}; }
  ;

call_expr
  : IDENT '(' arg_list_opt ')'
    { $$ = FuncCallExprNode::alloc($1, nullptr, (ExprNode*)$3.head, false); }
  | IDENT T_COLONCOLON IDENT '(' arg_list_opt ')'
    { $$ = FuncCallExprNode::alloc($3, $1, (ExprNode*)$5.head, false); }
  | expr '.' IDENT '(' arg_list_opt ')'
    { $1->next = $5.head; $$ = FuncCallExprNode::alloc($3, nullptr, $1, true); }
  ;

arg_list_opt
  : %empty { $$ = NodeList{nullptr, nullptr}; }
  | arg_list
  ;

arg_list
  : expr { $$ = listOf($1); }
  | arg_list ',' expr { $$ = listAppend($1, $3); }
  ;

slot_acc
  : expr '.' IDENT { $$ = SlotDecl{$1, $3, nullptr}; }
  | expr '.' IDENT '[' index_list ']' { $$ = SlotDecl{$1, $3, $5}; }
  ;

intslot_acc
  : expr T_ARROW class_name { $$ = InternalSlotDecl{$1, $3, false}; }
  | expr T_ARROWREC class_name { $$ = InternalSlotDecl{$1, $3, true}; }
  ;

index_list
  : expr
  | index_list ',' expr { $$ = CommaCatExprNode::alloc($1, $3); }
  ;

expr
  : stmt_expr
  | '(' expr ')' { $$ = $2; }
  | expr '^' expr { $$ = IntBinaryExprNode::alloc('^', $1, $3); }
  | expr '%' expr { $$ = IntBinaryExprNode::alloc('%', $1, $3); }
  | expr '&' expr { $$ = IntBinaryExprNode::alloc('&', $1, $3); }
  | expr '|' expr { $$ = IntBinaryExprNode::alloc('|', $1, $3); }
  | expr '<' expr { $$ = IntBinaryExprNode::alloc('<', $1, $3); }
  | expr '>' expr { $$ = IntBinaryExprNode::alloc('>', $1, $3); }
  | expr T_GE expr { $$ = IntBinaryExprNode::alloc(T_GE, $1, $3); }
  | expr T_LE expr { $$ = IntBinaryExprNode::alloc(T_LE, $1, $3); }
  | expr T_EQ expr { $$ = IntBinaryExprNode::alloc(T_EQ, $1, $3); }
  | expr T_NE expr { $$ = IntBinaryExprNode::alloc(T_NE, $1, $3); }
  | expr T_OR expr { $$ = IntBinaryExprNode::alloc(T_OR, $1, $3); }
  | expr T_SHL expr { $$ = IntBinaryExprNode::alloc(T_SHL, $1, $3); }
  | expr T_SHR expr { $$ = IntBinaryExprNode::alloc(T_SHR, $1, $3); }
  | expr T_AND expr { $$ = IntBinaryExprNode::alloc(T_AND, $1, $3); }
  | expr '+' expr { $$ = FloatBinaryExprNode::alloc('+', $1, $3); }
  | expr '-' expr { $$ = FloatBinaryExprNode::alloc('-', $1, $3); }
  | expr '*' expr { $$ = FloatBinaryExprNode::alloc('*', $1, $3); }
  | expr '/' expr { $$ = FloatBinaryExprNode::alloc('/', $1, $3); }
  | expr T_STREQ expr { $$ = StreqExprNode::alloc($1, $3, true); }
  | expr T_STRNE expr { $$ = StreqExprNode::alloc($1, $3, false); }
  | expr CONCAT expr { $$ = StrcatExprNode::alloc($1, $3, $2); }
  | expr '?' expr ':' expr { $$ = ConditionalExprNode::alloc($1, $3, $5); }
  | '-' expr %prec UNARY { $$ = FloatUnaryExprNode::alloc('-', $2); }
  | '!' expr { $$ = IntUnaryExprNode::alloc('!', $2); }
  | '~' expr { $$ = IntUnaryExprNode::alloc('~', $2); }
  | '*' expr %prec UNARY { $$ = TTagDerefNode::alloc($2); }
  | TAGSTRCONST { $$ = StrConstNode::alloc($1, true); }
  | STRCONST { $$ = StrConstNode::alloc($1, false); }
  | FLTCONST { $$ = FloatNode::alloc($1); }
  | INTCONST { $$ = IntNode::alloc(S32($1)); }
  | KW_BREAK { $$ = ConstantNode::alloc(StringTable->insert("break")); }
  | slot_acc { $$ = SlotAccessNode::alloc($1.object, $1.array, $1.slotName); }
  | intslot_acc { $$ = InternalSlotAccessNode::alloc($1.object, $1.slotExpr, $1.recurse); }
  | IDENT { $$ = ConstantNode::alloc($1); }
  | TTAG { $$ = TTagExprNode::alloc($1); }
  | VAR { $$ = VarNode::alloc($1, nullptr); }
  | VAR '[' index_list ']' { $$ = VarNode::alloc($1, $3); }
  ;

%%
