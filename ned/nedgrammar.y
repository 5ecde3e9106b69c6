/* The grammar of the NED text language: the older form with end keywords and the braced form,
 * plus the declarations of the message compiler. Actions build the element tree through
 * NEDParserContext; only expressions pass values (their element trees) up the stack. */

%define api.prefix {nedyy}
%define parse.error verbose
%define api.location.type {NEDSourceRegion}
%locations
%parse-param {NEDParserContext& ps}

/* Every conflict is a place where the language lets something go on or end at the next token,
 * and the parser goes on: an on-list, parameter-assignment list or gate-size list before the next
 * submodule's NAME, a submodule's display string before the module's, a channel description or
 * a number (a time constant's start) before a NAME, a time constant inside a field value. */
%expect 22

%code requires {
#include "ned/nedsourcebuffer.h"
class NEDElement;
class NEDParserContext;
}

%code {
#include "ned/nedparsercontext.h"
#include "ned/nedyylexer.h"

// The parser stack holds 200 entries and never grows: deeper nesting is "memory exhausted".
#define YYMAXDEPTH 200

void nedyyerror(NEDParserContext& ps, const char* msg);
}

%initial-action { @$ = NEDSourceRegion{1, 0, 1, 0}; }

%union {
    NEDElement* node;
}

%token END 0 "$end"
%token INCLUDE SIMPLE CHANNEL MODULE PARAMETERS GATES GATESIZES SUBMODULES CONNECTIONS DISPLAY
%token IN OUT NOCHECK LEFT_ARROW RIGHT_ARROW FOR TO DO IF LIKE NETWORK
%token ENDSIMPLE ENDMODULE ENDCHANNEL ENDNETWORK ENDFOR MACHINES ON CHANATTRNAME
%token INTCONSTANT REALCONSTANT NAME STRINGCONSTANT CHARCONSTANT TRUE_ FALSE_ INPUT_ XMLDOC REF ANCESTOR
%token CONSTDECL NUMERICTYPE STRINGTYPE BOOLTYPE XMLTYPE ANYTYPE
%token CPLUSPLUS CPLUSPLUSBODY MESSAGE CLASS STRUCT ENUM NONCOBJECT EXTENDS FIELDS PROPERTIES ABSTRACT READONLY
%token CHARTYPE SHORTTYPE INTTYPE LONGTYPE DOUBLETYPE UNSIGNED_ SIZEOF SUBMODINDEX PLUSPLUS
%token EQ NE GT GE LS LE AND OR XOR NOT BIN_AND BIN_OR BIN_XOR BIN_COMPL SHIFT_LEFT SHIFT_RIGHT
%token INVALID_CHAR
%token '?' ':' '+' '-' '*' '/' '%' '^' ';' ',' '{' '}' '=' '[' ']' '.' '(' ')'

%left '?' ':'
%left AND OR XOR
%left EQ NE GT GE LS LE
%left BIN_AND BIN_OR BIN_XOR
%left SHIFT_LEFT SHIFT_RIGHT
%left '+' '-'
%left '*' '/' '%'
%right '^'
%precedence UMIN NOT BIN_COMPL

%type <node> vector expression inputvalue xmldocvalue expr simple_expr parameter_expr string_expr
%type <node> boolconst_expr numconst_expr special_expr stringconstant numconst

%start networkdescription

%%

networkdescription
        : somedefinitions
        ;

somedefinitions
        : somedefinitions definition
        | %empty
        ;

definition
        : import
        | channeldefinition
        | simpledefinition
        | moduledefinition
        | networkdefinition
        | channeldefinition_old
        | simpledefinition_old
        | moduledefinition_old
        | networkdefinition_old
        | cplusplus
        | struct_decl
        | class_decl
        | message_decl
        | enum_decl
        | enum
        | message
        | class
        | struct
        ;

/*
 * Imports
 */
import
        : INCLUDE
                { ps.imports = ps.create<ImportNode>(NED_IMPORT, ps.root); ps.attachComments(ps.imports, @1, @1); }
          filenames ';'
        ;

filenames
        : filenames ',' filename
        | filename
        ;

filename
        : STRINGCONSTANT
                {
                  ImportedFileNode* file = ps.create<ImportedFileNode>(NED_IMPORTED_FILE, ps.imports);
                  file->setFilename(ps.unquotedText(@1).c_str());
                  ps.attachComments(file, @1, @1);
                }
        ;

/*
 * Channels
 */
channeldefinition_old
        : channelheader_old opt_channelattrblock_old endchannel_old
                { ps.storeSourceCode(ps.channel, @$); }
        ;

channelheader_old
        : CHANNEL NAME
                { ps.channelHeader(@1, @2); }
        ;

opt_channelattrblock_old
        : %empty
        | channelattrblock_old
        ;

channelattrblock_old
        : channelattrblock_old CHANATTRNAME expression opt_semicolon
                { ps.channelAttr(@2, @3, $3); }
        | CHANATTRNAME expression opt_semicolon
                { ps.channelAttr(@1, @2, $2); }
        ;

endchannel_old
        : ENDCHANNEL NAME opt_semicolon
                { ps.attachTrailingComment(ps.channel, @2); }
        | ENDCHANNEL opt_semicolon
                { ps.attachTrailingComment(ps.channel, @1); }
        ;

channeldefinition
        : channelheader '{' opt_channelattrblock '}' opt_semicolon
                { ps.attachTrailingComment(ps.channel, @4); ps.storeSourceCode(ps.channel, @$); }
        ;

channelheader
        : CHANNEL NAME
                { ps.channelHeader(@1, @2); nedLexerSetChanAttrName(false); }
        ;

opt_channelattrblock
        : channelattrblock
        | %empty
        ;

channelattrblock
        : channelattrblock NAME '=' expression ';'
                { ps.channelAttr(@2, @4, $4); }
        | NAME '=' expression ';'
                { ps.channelAttr(@1, @3, $3); }
        ;

/*
 * Simple modules
 */
simpledefinition_old
        : simpleheader_old opt_machineblock_old opt_paramblock_old opt_gateblock_old endsimple_old
                { ps.storeSourceCode(ps.module, @$); }
        ;

simpleheader_old
        : SIMPLE NAME
                { ps.moduleHeader(NED_SIMPLE_MODULE, @1, @2); nedLexerSetChanAttrName(true); }
        ;

endsimple_old
        : ENDSIMPLE NAME opt_semicolon
                { ps.attachTrailingComment(ps.module, @2); }
        | ENDSIMPLE opt_semicolon
                { ps.attachTrailingComment(ps.module, @1); }
        ;

simpledefinition
        : simpleheader '{' opt_machineblock opt_paramblock opt_gateblock '}' opt_semicolon
                { ps.attachTrailingComment(ps.module, @6); ps.storeSourceCode(ps.module, @$); }
        ;

simpleheader
        : SIMPLE NAME
                { ps.moduleHeader(NED_SIMPLE_MODULE, @1, @2); }
        ;

/*
 * Compound modules
 */
moduledefinition_old
        : moduleheader_old opt_machineblock_old opt_paramblock_old opt_gateblock_old
          opt_submodblock_old opt_connblock_old opt_displayblock_old endmodule_old
                { ps.storeSourceCode(ps.module, @$); }
        ;

moduleheader_old
        : MODULE NAME
                { ps.moduleHeader(NED_COMPOUND_MODULE, @1, @2); nedLexerSetChanAttrName(true); }
        ;

endmodule_old
        : ENDMODULE NAME opt_semicolon
                { ps.attachTrailingComment(ps.module, @2); }
        | ENDMODULE opt_semicolon
                { ps.attachTrailingComment(ps.module, @1); }
        ;

moduledefinition
        : moduleheader '{' opt_machineblock opt_paramblock opt_gateblock
          opt_submodblock opt_connblock opt_displayblock '}' opt_semicolon
                { ps.attachTrailingComment(ps.module, @9); ps.storeSourceCode(ps.module, @$); }
        ;

moduleheader
        : MODULE NAME
                { ps.moduleHeader(NED_COMPOUND_MODULE, @1, @2); }
        ;

/*
 * Machines
 */
opt_machineblock_old
        : machineblock_old
        | %empty
        ;

machineblock_old
        : MACHINES ':'
                { ps.machinesBlock(@1, @2); }
          opt_machinelist_old
        ;

opt_machinelist_old
        : machinelist_old ';'
        | %empty
        ;

machinelist_old
        : machinelist_old ',' machine_old
        | machine_old
        ;

machine_old
        : NAME
                { ps.machine(@1); }
        ;

opt_machineblock
        : machineblock
        | %empty
        ;

machineblock
        : MACHINES ':'
                { ps.machinesBlock(@1, @2); }
          opt_machinelist
        ;

opt_machinelist
        : machinelist ';'
        | %empty
        ;

machinelist
        : machinelist ',' machine
        | machine
        ;

machine
        : NAME
                { ps.machine(@1); }
        ;

/*
 * Display strings
 */
opt_displayblock_old
        : displayblock_old
        | %empty
        ;

displayblock_old
        : DISPLAY ':' STRINGCONSTANT ';'
                { ps.displayString(ps.module, @3); }
        ;

opt_displayblock
        : displayblock
        | %empty
        ;

displayblock
        : DISPLAY ':' STRINGCONSTANT ';'
                { ps.displayString(ps.module, @3); }
        ;

/*
 * Parameters
 */
opt_paramblock_old
        : paramblock_old
        | %empty
        ;

paramblock_old
        : PARAMETERS ':'
                { ps.paramsBlock(@1, @2); }
          opt_parameters_old
        ;

opt_parameters_old
        : parameters_old ';'
        | %empty
        ;

parameters_old
        : parameters_old ',' parameter_old
                { ps.attachComments(ps.param, @3, @3); }
        | parameter_old
                { ps.attachComments(ps.param, @1, @1); }
        ;

opt_paramblock
        : paramblock
        | %empty
        ;

paramblock
        : PARAMETERS ':'
                { ps.paramsBlock(@1, @2); }
          opt_parameters
        ;

opt_parameters
        : parameters ';'
        | %empty
        ;

parameters
        : parameters ';' parameter
                { ps.attachComments(ps.param, @3, @3); }
        | parameter
                { ps.attachComments(ps.param, @1, @1); }
        ;

parameter_old
        : parameter
        ;

parameter
        : NAME
                { ps.parameter(@1, "numeric"); }
        | NAME ':' NUMERICTYPE
                { ps.parameter(@1, "numeric"); }
        | CONSTDECL NAME
                { ps.parameter(@2, "numeric const"); }
        | NAME ':' CONSTDECL
                { ps.parameter(@1, "numeric const"); }
        | NAME ':' CONSTDECL NUMERICTYPE
                { ps.parameter(@1, "numeric const"); }
        | NAME ':' NUMERICTYPE CONSTDECL
                { ps.parameter(@1, "numeric const"); }
        | NAME ':' STRINGTYPE
                { ps.parameter(@1, "string"); }
        | NAME ':' BOOLTYPE
                { ps.parameter(@1, "bool"); }
        | NAME ':' XMLTYPE
                { ps.parameter(@1, "xml"); }
        | NAME ':' ANYTYPE
                { ps.parameter(@1, "anytype"); }
        ;

/*
 * Gates
 */
opt_gateblock_old
        : gateblock_old
        | %empty
        ;

gateblock_old
        : GATES ':'
                { ps.gatesBlock(@1, @2); }
          opt_gates_old
        ;

opt_gates_old
        : gates_old
        | %empty
        ;

gates_old
        : gates_old IN gatesI_old ';'
        | IN gatesI_old ';'
        | gates_old OUT gatesO_old ';'
        | OUT gatesO_old ';'
        ;

gatesI_old
        : gatesI_old ',' gateI_old
        | gateI_old
        ;

gateI_old
        : NAME '[' ']'
                { ps.gate(@1, @3, NED_GATEDIR_INPUT, true); }
        | NAME
                { ps.gate(@1, @1, NED_GATEDIR_INPUT, false); }
        ;

gatesO_old
        : gatesO_old ',' gateO_old
        | gateO_old
        ;

gateO_old
        : NAME '[' ']'
                { ps.gate(@1, @3, NED_GATEDIR_OUTPUT, true); }
        | NAME
                { ps.gate(@1, @1, NED_GATEDIR_OUTPUT, false); }
        ;

opt_gateblock
        : gateblock
        | %empty
        ;

gateblock
        : GATES ':'
                { ps.gatesBlock(@1, @2); }
          opt_gates
        ;

opt_gates
        : gates
        | %empty
        ;

gates
        : gates IN gatesI ';'
        | IN gatesI ';'
        | gates OUT gatesO ';'
        | OUT gatesO ';'
        ;

gatesI
        : gatesI ',' gateI
        | gateI
        ;

gateI
        : NAME '[' ']'
                { ps.gate(@1, @3, NED_GATEDIR_INPUT, true); }
        | NAME
                { ps.gate(@1, @1, NED_GATEDIR_INPUT, false); }
        ;

gatesO
        : gatesO ',' gateO
        | gateO
        ;

gateO
        : NAME '[' ']'
                { ps.gate(@1, @3, NED_GATEDIR_OUTPUT, true); }
        | NAME
                { ps.gate(@1, @1, NED_GATEDIR_OUTPUT, false); }
        ;

/*
 * Submodules
 */
opt_submodblock_old
        : submodblock_old
        | %empty
        ;

submodblock_old
        : SUBMODULES ':'
                { ps.submodulesBlock(@1, @2); }
          opt_submodules_old
        ;

opt_submodules_old
        : submodules_old
        | %empty
        ;

submodules_old
        : submodules_old submodule_old
        | submodule_old
        ;

submodule_old
        : NAME ':' NAME opt_semicolon
                {
                  ps.submodule(@1, @4);
                  ps.submod->setTypeName(ps.text(@3).c_str());
                }
          opt_on_blocks_old submodule_body_old
        | NAME ':' NAME vector opt_semicolon
                {
                  ps.submodule(@1, @5);
                  ps.submod->setTypeName(ps.text(@3).c_str());
                  ps.addBracketedExpression(ps.submod, "vector-size", @4, $4);
                }
          opt_on_blocks_old submodule_body_old
        | NAME ':' NAME LIKE NAME opt_semicolon
                {
                  ps.submodule(@1, @6);
                  ps.submod->setLikeParam(ps.text(@3).c_str());
                  ps.submod->setTypeName(ps.text(@5).c_str());
                }
          opt_on_blocks_old submodule_body_old
        | NAME ':' NAME vector LIKE NAME opt_semicolon
                {
                  ps.submodule(@1, @7);
                  ps.submod->setLikeParam(ps.text(@3).c_str());
                  ps.submod->setTypeName(ps.text(@6).c_str());
                  ps.addBracketedExpression(ps.submod, "vector-size", @4, $4);
                }
          opt_on_blocks_old submodule_body_old
        ;

submodule_body_old
        : opt_substparamblocks_old opt_gatesizeblocks_old opt_submod_displayblock_old
        ;

opt_submodblock
        : submodblock
        | %empty
        ;

submodblock
        : SUBMODULES ':'
                { ps.submodulesBlock(@1, @2); }
          opt_submodules
        ;

opt_submodules
        : submodules
        | %empty
        ;

submodules
        : submodules submodule
        | submodule
        ;

submodule
        : NAME ':' NAME opt_semicolon
                {
                  ps.submodule(@1, @4);
                  ps.submod->setTypeName(ps.text(@3).c_str());
                }
          opt_on_blocks submodule_body
        | NAME ':' NAME vector opt_semicolon
                {
                  ps.submodule(@1, @5);
                  ps.submod->setTypeName(ps.text(@3).c_str());
                  ps.addBracketedExpression(ps.submod, "vector-size", @4, $4);
                }
          opt_on_blocks submodule_body
        | NAME ':' NAME LIKE NAME opt_semicolon
                {
                  ps.submodule(@1, @6);
                  ps.submod->setLikeParam(ps.text(@3).c_str());
                  ps.submod->setTypeName(ps.text(@5).c_str());
                }
          opt_on_blocks submodule_body
        | NAME ':' NAME vector LIKE NAME opt_semicolon
                {
                  ps.submodule(@1, @7);
                  ps.submod->setLikeParam(ps.text(@3).c_str());
                  ps.submod->setTypeName(ps.text(@6).c_str());
                  ps.addBracketedExpression(ps.submod, "vector-size", @4, $4);
                }
          opt_on_blocks submodule_body
        ;

submodule_body
        : opt_substparamblocks opt_gatesizeblocks opt_submod_displayblock
        ;

/*
 * On-blocks
 */
opt_on_blocks_old
        : on_blocks_old
        | %empty
        ;

on_blocks_old
        : on_blocks_old on_block_old
        | on_block_old
        ;

on_block_old
        : ON ':'
                { ps.substmachinesBlock(@1, @2); }
          opt_on_list_old
        | ON IF expression ':'
                { ps.substmachinesBlock(@1, @4, &@3, $3); }
          opt_on_list_old
        ;

opt_on_list_old
        : on_list_old ';'
        | %empty
        ;

on_list_old
        : on_list_old ',' on_mach_old
        | on_mach_old
        ;

on_mach_old
        : NAME
                { ps.substmachine(@1); }
        ;

opt_on_blocks
        : on_blocks
        | %empty
        ;

on_blocks
        : on_blocks on_block
        | on_block
        ;

on_block
        : ON ':'
                { ps.substmachinesBlock(@1, @2); }
          opt_on_list
        | ON IF expression ':'
                { ps.substmachinesBlock(@1, @4, &@3, $3); }
          opt_on_list
        ;

opt_on_list
        : on_list ';'
        | %empty
        ;

on_list
        : on_list ',' on_mach
        | on_mach
        ;

on_mach
        : NAME
                { ps.substmachine(@1); }
        ;

/*
 * Submodule parameter assignments
 */
opt_substparamblocks_old
        : substparamblocks_old
        | %empty
        ;

substparamblocks_old
        : substparamblocks_old substparamblock_old
        | substparamblock_old
        ;

substparamblock_old
        : PARAMETERS ':'
                { ps.substparamsBlock(@1, @2); }
          opt_substparameters_old
        | PARAMETERS IF expression ':'
                { ps.substparamsBlock(@1, @4, &@3, $3); }
          opt_substparameters_old
        ;

opt_substparameters_old
        : substparameters_old ';'
        | %empty
        ;

substparameters_old
        : substparameters_old ',' substparameter_old
        | substparameter_old
        ;

substparameter_old
        : NAME '=' expression
                { ps.substparam(@1, @3, $3); }
        ;

opt_substparamblocks
        : substparamblocks
        | %empty
        ;

substparamblocks
        : substparamblocks substparamblock
        | substparamblock
        ;

substparamblock
        : PARAMETERS ':'
                { ps.substparamsBlock(@1, @2); }
          opt_substparameters
        | PARAMETERS IF expression ':'
                { ps.substparamsBlock(@1, @4, &@3, $3); }
          opt_substparameters
        ;

opt_substparameters
        : substparameters
        | %empty
        ;

substparameters
        : substparameters substparameter
        | substparameter
        ;

substparameter
        : NAME '=' expression ';'
                { ps.substparam(@1, @3, $3); }
        ;

/*
 * Gate sizes
 */
opt_gatesizeblocks_old
        : opt_gatesizeblocks_old gatesizeblock_old
        | %empty
        ;

gatesizeblock_old
        : GATESIZES ':'
                { ps.gatesizesBlock(@1, @2); }
          opt_gatesizes_old
        | GATESIZES IF expression ':'
                { ps.gatesizesBlock(@1, @4, &@3, $3); }
          opt_gatesizes_old
        ;

opt_gatesizes_old
        : gatesizes_old ';'
        | %empty
        ;

gatesizes_old
        : gatesizes_old ',' gatesize_old
        | gatesize_old
        ;

gatesize_old
        : NAME vector
                { ps.addBracketedExpression(ps.gatesize(@1, @2), "vector-size", @2, $2); }
        | NAME
                { ps.gatesize(@1, @1); }
        ;

opt_gatesizeblocks
        : opt_gatesizeblocks gatesizeblock
        | %empty
        ;

gatesizeblock
        : GATESIZES ':'
                { ps.gatesizesBlock(@1, @2); }
          opt_gatesizes
        | GATESIZES IF expression ':'
                { ps.gatesizesBlock(@1, @4, &@3, $3); }
          opt_gatesizes
        ;

opt_gatesizes
        : gatesizes ';'
        | %empty
        ;

gatesizes
        : gatesizes ',' gatesize
        | gatesize
        ;

gatesize
        : NAME vector
                { ps.addBracketedExpression(ps.gatesize(@1, @2), "vector-size", @2, $2); }
        | NAME
                { ps.gatesize(@1, @1); }
        ;

/*
 * Submodule display strings
 */
opt_submod_displayblock_old
        : DISPLAY ':' STRINGCONSTANT ';'
                { ps.displayString(ps.submod, @3); }
        | %empty
        ;

opt_submod_displayblock
        : DISPLAY ':' STRINGCONSTANT ';'
                { ps.displayString(ps.submod, @3); }
        | %empty
        ;

/*
 * Connections
 */
opt_connblock_old
        : connblock_old
        | %empty
        ;

connblock_old
        : CONNECTIONS NOCHECK ':'
                { ps.connectionsBlock(false, @1, @3); }
          opt_connections_old
        | CONNECTIONS ':'
                { ps.connectionsBlock(true, @1, @2); }
          opt_connections_old
        ;

opt_connections_old
        : connections_old
        | %empty
        ;

connections_old
        : connections_old connection_old
        | connection_old
        ;

connection_old
        : loopconnection_old
        | notloopconnection_old
        ;

loopconnection_old
        : FOR
                { ps.beginForLoop(); }
          loopvarlist_old DO notloopconnections_old ENDFOR opt_semicolon
                { ps.endForLoop(@1, @4, @6); }
        ;

loopvarlist_old
        : loopvar_old ',' loopvarlist_old
        | loopvar_old
        ;

loopvar_old
        : NAME '=' expression TO expression
                { ps.loopVar(@1, @3, $3, @5, $5); }
        ;

opt_conncondition_old
        : IF expression
                { ps.addExpression(ps.conn, "condition", @2, $2); }
        | %empty
        ;

opt_conn_displaystr_old
        : DISPLAY STRINGCONSTANT
                { ps.displayString(ps.conn, @2); }
        | %empty
        ;

notloopconnections_old
        : notloopconnections_old notloopconnection_old
        | notloopconnection_old
        ;

notloopconnection_old
        : leftgatespec_old RIGHT_ARROW rightgatespec_old opt_conncondition_old opt_conn_displaystr_old
          comma_or_semicolon
                { ps.endConnection(false, @1, @5); }
        | leftgatespec_old RIGHT_ARROW channeldescr_old RIGHT_ARROW rightgatespec_old opt_conncondition_old
          opt_conn_displaystr_old comma_or_semicolon
                { ps.endConnection(false, @1, @7); }
        | leftgatespec_old LEFT_ARROW rightgatespec_old opt_conncondition_old opt_conn_displaystr_old
          comma_or_semicolon
                { ps.endConnection(true, @1, @5); }
        | leftgatespec_old LEFT_ARROW channeldescr_old LEFT_ARROW rightgatespec_old opt_conncondition_old
          opt_conn_displaystr_old comma_or_semicolon
                { ps.endConnection(true, @1, @7); }
        ;

leftgatespec_old
        : leftmod_old '.' leftgate_old
        | parentleftgate_old
        ;

leftmod_old
        : NAME vector
                { ps.startConnection(); ps.connModule(true, @1, &@2, $2); }
        | NAME
                { ps.startConnection(); ps.connModule(true, @1, nullptr, nullptr); }
        ;

leftgate_old
        : NAME vector
                { ps.connGate(true, @1, &@2, $2, false); }
        | NAME
                { ps.connGate(true, @1, nullptr, nullptr, false); }
        | NAME PLUSPLUS
                { ps.connGate(true, @1, nullptr, nullptr, true); }
        ;

parentleftgate_old
        : NAME vector
                { ps.startConnection(); ps.connGate(true, @1, &@2, $2, false); }
        | NAME
                { ps.startConnection(); ps.connGate(true, @1, nullptr, nullptr, false); }
        | NAME PLUSPLUS
                { ps.startConnection(); ps.connGate(true, @1, nullptr, nullptr, true); }
        ;

rightgatespec_old
        : rightmod_old '.' rightgate_old
        | parentrightgate_old
        ;

rightmod_old
        : NAME vector
                { ps.connModule(false, @1, &@2, $2); }
        | NAME
                { ps.connModule(false, @1, nullptr, nullptr); }
        ;

rightgate_old
        : NAME vector
                { ps.connGate(false, @1, &@2, $2, false); }
        | NAME
                { ps.connGate(false, @1, nullptr, nullptr, false); }
        | NAME PLUSPLUS
                { ps.connGate(false, @1, nullptr, nullptr, true); }
        ;

parentrightgate_old
        : NAME vector
                { ps.connGate(false, @1, &@2, $2, false); }
        | NAME
                { ps.connGate(false, @1, nullptr, nullptr, false); }
        | NAME PLUSPLUS
                { ps.connGate(false, @1, nullptr, nullptr, true); }
        ;

channeldescr_old
        : NAME
                { ps.connChannelType(@1); }
        | CHANATTRNAME expression
                { ps.connAttr(@1, @2, $2); }
        | channeldescr_old CHANATTRNAME expression
                { ps.connAttr(@2, @3, $3); }
        ;

opt_connblock
        : connblock
        | %empty
        ;

connblock
        : CONNECTIONS NOCHECK ':'
                { ps.connectionsBlock(false, @1, @3); }
          opt_connections
        | CONNECTIONS ':'
                { ps.connectionsBlock(true, @1, @2); }
          opt_connections
        ;

opt_connections
        : connections
        | %empty
        ;

connections
        : connections connection
        | connection
        ;

connection
        : loopconnection
        | notloopconnection
        ;

loopconnection
        : FOR
                { ps.beginForLoop(); }
          loopvarlist DO notloopconnections ENDFOR ';'
                { ps.endForLoop(@1, @4, @6); }
        ;

loopvarlist
        : loopvar ',' loopvarlist
        | loopvar
        ;

loopvar
        : NAME '=' expression TO expression
                { ps.loopVar(@1, @3, $3, @5, $5); }
        ;

opt_conncondition
        : IF expression
                { ps.addExpression(ps.conn, "condition", @2, $2); }
        | %empty
        ;

opt_conn_displaystr
        : DISPLAY STRINGCONSTANT
                { ps.displayString(ps.conn, @2); }
        | %empty
        ;

notloopconnections
        : notloopconnections notloopconnection
        | notloopconnection
        ;

notloopconnection
        : leftgatespec RIGHT_ARROW rightgatespec opt_conncondition opt_conn_displaystr ';'
                { ps.endConnection(false, @1, @5); }
        | leftgatespec RIGHT_ARROW channeldescr RIGHT_ARROW rightgatespec opt_conncondition opt_conn_displaystr ';'
                { ps.endConnection(false, @1, @7); }
        | leftgatespec LEFT_ARROW rightgatespec opt_conncondition opt_conn_displaystr ';'
                { ps.endConnection(true, @1, @5); }
        | leftgatespec LEFT_ARROW channeldescr LEFT_ARROW rightgatespec opt_conncondition opt_conn_displaystr ';'
                { ps.endConnection(true, @1, @7); }
        ;

leftgatespec
        : leftmod '.' leftgate
        | parentleftgate
        ;

leftmod
        : NAME vector
                { ps.startConnection(); ps.connModule(true, @1, &@2, $2); }
        | NAME
                { ps.startConnection(); ps.connModule(true, @1, nullptr, nullptr); }
        ;

leftgate
        : NAME vector
                { ps.connGate(true, @1, &@2, $2, false); }
        | NAME
                { ps.connGate(true, @1, nullptr, nullptr, false); }
        | NAME PLUSPLUS
                { ps.connGate(true, @1, nullptr, nullptr, true); }
        ;

parentleftgate
        : NAME vector
                { ps.startConnection(); ps.connGate(true, @1, &@2, $2, false); }
        | NAME
                { ps.startConnection(); ps.connGate(true, @1, nullptr, nullptr, false); }
        | NAME PLUSPLUS
                { ps.startConnection(); ps.connGate(true, @1, nullptr, nullptr, true); }
        ;

rightgatespec
        : rightmod '.' rightgate
        | parentrightgate
        ;

rightmod
        : NAME vector
                { ps.connModule(false, @1, &@2, $2); }
        | NAME
                { ps.connModule(false, @1, nullptr, nullptr); }
        ;

rightgate
        : NAME vector
                { ps.connGate(false, @1, &@2, $2, false); }
        | NAME
                { ps.connGate(false, @1, nullptr, nullptr, false); }
        | NAME PLUSPLUS
                { ps.connGate(false, @1, nullptr, nullptr, true); }
        ;

parentrightgate
        : NAME vector
                { ps.connGate(false, @1, &@2, $2, false); }
        | NAME
                { ps.connGate(false, @1, nullptr, nullptr, false); }
        | NAME PLUSPLUS
                { ps.connGate(false, @1, nullptr, nullptr, true); }
        ;

channeldescr
        : NAME
                { ps.connChannelType(@1); }
        | NAME expression
                { ps.connAttr(@1, @2, $2); }
        | channeldescr NAME expression
                { ps.connAttr(@2, @3, $3); }
        ;

/*
 * Networks
 */
networkdefinition_old
        : networkheader_old opt_on_blocks_old opt_substparamblocks_old endnetwork_old
                { ps.storeSourceCode(ps.network, @$); }
        ;

networkheader_old
        : NETWORK NAME ':' NAME opt_semicolon
                { ps.networkHeader(@1, @2, @4, @5); }
        ;

endnetwork_old
        : ENDNETWORK opt_semicolon
                { ps.attachTrailingComment(ps.network, @1); ps.inNetwork = false; }
        ;

networkdefinition
        : networkheader '{' opt_on_blocks opt_substparamblocks '}' opt_semicolon
                {
                  ps.attachTrailingComment(ps.network, @5);
                  ps.inNetwork = false;
                  ps.storeSourceCode(ps.network, @$);
                }
        ;

networkheader
        : NETWORK NAME ':' NAME opt_semicolon
                { ps.networkHeader(@1, @2, @4, @5); }
        ;

/*
 * Expressions
 */
vector
        : '[' expression ']'
                { $$ = $2; }
        ;

expression
        : expr
                { $$ = $1; }
        | inputvalue
                { $$ = $1; }
        | xmldocvalue
                { $$ = $1; }
        ;

inputvalue
        : INPUT_ '(' expr ',' expr ')'
                { $$ = ps.createFunction("input", $3, $5); }
        | INPUT_ '(' expr ')'
                { $$ = ps.createFunction("input", $3); }
        | INPUT_ '(' ')'
                { $$ = ps.createFunction("input"); }
        | INPUT_
                { $$ = ps.createFunction("input"); }
        ;

xmldocvalue
        : XMLDOC '(' stringconstant ',' stringconstant ')'
                { $$ = ps.createFunction("xmldoc", $3, $5); }
        | XMLDOC '(' stringconstant ')'
                { $$ = ps.createFunction("xmldoc", $3); }
        ;

expr
        : simple_expr
                { $$ = $1; }
        | '(' expr ')'
                { $$ = $2; }
        | expr '+' expr
                { $$ = ps.createOperator("+", $1, $3); }
        | expr '-' expr
                { $$ = ps.createOperator("-", $1, $3); }
        | expr '*' expr
                { $$ = ps.createOperator("*", $1, $3); }
        | expr '/' expr
                { $$ = ps.createOperator("/", $1, $3); }
        | expr '%' expr
                { $$ = ps.createOperator("%", $1, $3); }
        | expr '^' expr
                { $$ = ps.createOperator("^", $1, $3); }
        | '-' expr %prec UMIN
                { $$ = ps.unaryMinus($2); }
        | expr EQ expr
                { $$ = ps.createOperator("==", $1, $3); }
        | expr NE expr
                { $$ = ps.createOperator("!=", $1, $3); }
        | expr GT expr
                { $$ = ps.createOperator(">", $1, $3); }
        | expr GE expr
                { $$ = ps.createOperator(">=", $1, $3); }
        | expr LS expr
                { $$ = ps.createOperator("<", $1, $3); }
        | expr LE expr
                { $$ = ps.createOperator("<=", $1, $3); }
        | expr AND expr
                { $$ = ps.createOperator("&&", $1, $3); }
        | expr OR expr
                { $$ = ps.createOperator("||", $1, $3); }
        | expr XOR expr
                { $$ = ps.createOperator("##", $1, $3); }
        | NOT expr
                { $$ = ps.createOperator("!", $2); }
        | expr BIN_AND expr
                { $$ = ps.createOperator("&", $1, $3); }
        | expr BIN_OR expr
                { $$ = ps.createOperator("|", $1, $3); }
        | expr BIN_XOR expr
                { $$ = ps.createOperator("#", $1, $3); }
        | BIN_COMPL expr
                { $$ = ps.createOperator("~", $2); }
        | expr SHIFT_LEFT expr
                { $$ = ps.createOperator("<<", $1, $3); }
        | expr SHIFT_RIGHT expr
                { $$ = ps.createOperator(">>", $1, $3); }
        | expr '?' expr ':' expr
                { $$ = ps.createOperator("?:", $1, $3, $5); }
        | NAME '(' ')'
                { $$ = ps.createFunction(ps.text(@1).c_str()); }
        | NAME '(' expr ')'
                { $$ = ps.createFunction(ps.text(@1).c_str(), $3); }
        | NAME '(' expr ',' expr ')'
                { $$ = ps.createFunction(ps.text(@1).c_str(), $3, $5); }
        | NAME '(' expr ',' expr ',' expr ')'
                { $$ = ps.createFunction(ps.text(@1).c_str(), $3, $5, $7); }
        | NAME '(' expr ',' expr ',' expr ',' expr ')'
                { $$ = ps.createFunction(ps.text(@1).c_str(), $3, $5, $7, $9); }
        ;

simple_expr
        : parameter_expr
                { $$ = $1; }
        | string_expr
                { $$ = $1; }
        | boolconst_expr
                { $$ = $1; }
        | numconst_expr
                { $$ = $1; }
        | special_expr
                { $$ = $1; }
        ;

parameter_expr
        : NAME
                { $$ = ps.createParamRefOrIdent(@1); }
        | REF NAME
                { $$ = ps.createParamRef(@2, true, false); }
        | REF ANCESTOR NAME
                { $$ = ps.createParamRef(@3, true, true); }
        | ANCESTOR REF NAME
                { $$ = ps.createParamRef(@3, true, true); }
        | ANCESTOR NAME
                { $$ = ps.createParamRef(@2, false, true); }
        ;

string_expr
        : stringconstant
                { $$ = $1; }
        ;

boolconst_expr
        : TRUE_
                { $$ = ps.createConst(NED_CONST_BOOL, "true"); }
        | FALSE_
                { $$ = ps.createConst(NED_CONST_BOOL, "false"); }
        ;

numconst_expr
        : numconst
                { $$ = $1; }
        ;

special_expr
        : SUBMODINDEX
                { $$ = ps.createFunction("index"); }
        | SUBMODINDEX '(' ')'
                { $$ = ps.createFunction("index"); }
        | SIZEOF '(' NAME ')'
                { $$ = ps.createFunction("sizeof", ps.createIdent(@3)); }
        ;

stringconstant
        : STRINGCONSTANT
                { $$ = ps.createStringConst(@1); }
        ;

numconst
        : INTCONSTANT
                { $$ = ps.createConst(NED_CONST_INT, ps.text(@1).c_str()); }
        | REALCONSTANT
                { $$ = ps.createConst(NED_CONST_REAL, ps.text(@1).c_str()); }
        | timeconstant
                { $$ = ps.createTimeConst(@1); }
        ;

timeconstant
        : timeconstant INTCONSTANT NAME
        | timeconstant REALCONSTANT NAME
        | INTCONSTANT NAME
        | REALCONSTANT NAME
        ;

/*
 * Message-compiler declarations
 */
cplusplus
        : CPLUSPLUS CPLUSPLUSBODY opt_semicolon
                { ps.cplusplus(@1, @2); }
        ;

struct_decl
        : STRUCT NAME ';'
                { ps.declaration(NED_STRUCT_DECL, @1, @2, @2); }
        ;

class_decl
        : CLASS NAME ';'
                { static_cast<ClassDeclNode*>(ps.declaration(NED_CLASS_DECL, @1, @2, @2))->setIsCobject(true); }
        | CLASS NONCOBJECT NAME ';'
                { static_cast<ClassDeclNode*>(ps.declaration(NED_CLASS_DECL, @1, @3, @2))->setIsCobject(false); }
        ;

message_decl
        : MESSAGE NAME ';'
                { ps.declaration(NED_MESSAGE_DECL, @1, @2, @2); }
        ;

enum_decl
        : ENUM NAME ';'
                { ps.declaration(NED_ENUM_DECL, @1, @2, @2); }
        ;

enum
        : ENUM NAME '{'
                { ps.enumHeader(@1, @2, nullptr); }
          opt_enumfields '}' opt_semicolon
                { ps.attachTrailingComment(ps.enump, @6); ps.storeSourceCode(ps.enump, @$); }
        | ENUM NAME EXTENDS NAME '{'
                { ps.enumHeader(@1, @2, &@4); }
          opt_enumfields '}' opt_semicolon
                { ps.attachTrailingComment(ps.enump, @8); ps.storeSourceCode(ps.enump, @$); }
        ;

opt_enumfields
        : enumfields
        | %empty
        ;

enumfields
        : enumfields enumfield
        | enumfield
        ;

enumfield
        : NAME ';'
                { ps.enumField(@1, @1); }
        | NAME '=' enumvalue ';'
                { ps.enumField(@1, @3)->setValue(ps.text(@3).c_str()); }
        ;

message
        : MESSAGE NAME '{'
                { ps.classHeader(NED_MESSAGE, @1, @2, nullptr); }
          opt_propertiesblock opt_fieldsblock '}' opt_semicolon
                { ps.attachTrailingComment(ps.msgclassorstruct, @7); ps.storeSourceCode(ps.msgclassorstruct, @$); }
        | MESSAGE NAME EXTENDS NAME '{'
                { ps.classHeader(NED_MESSAGE, @1, @2, &@4); }
          opt_propertiesblock opt_fieldsblock '}' opt_semicolon
                { ps.attachTrailingComment(ps.msgclassorstruct, @9); ps.storeSourceCode(ps.msgclassorstruct, @$); }
        ;

class
        : CLASS NAME '{'
                { ps.classHeader(NED_CLASS, @1, @2, nullptr); }
          opt_propertiesblock opt_fieldsblock '}' opt_semicolon
                { ps.attachTrailingComment(ps.msgclassorstruct, @7); ps.storeSourceCode(ps.msgclassorstruct, @$); }
        | CLASS NAME EXTENDS NAME '{'
                { ps.classHeader(NED_CLASS, @1, @2, &@4); }
          opt_propertiesblock opt_fieldsblock '}' opt_semicolon
                { ps.attachTrailingComment(ps.msgclassorstruct, @9); ps.storeSourceCode(ps.msgclassorstruct, @$); }
        ;

struct
        : STRUCT NAME '{'
                { ps.classHeader(NED_STRUCT, @1, @2, nullptr); }
          opt_propertiesblock opt_fieldsblock '}' opt_semicolon
                { ps.attachTrailingComment(ps.msgclassorstruct, @7); ps.storeSourceCode(ps.msgclassorstruct, @$); }
        | STRUCT NAME EXTENDS NAME '{'
                { ps.classHeader(NED_STRUCT, @1, @2, &@4); }
          opt_propertiesblock opt_fieldsblock '}' opt_semicolon
                { ps.attachTrailingComment(ps.msgclassorstruct, @9); ps.storeSourceCode(ps.msgclassorstruct, @$); }
        ;

opt_propertiesblock
        : PROPERTIES ':'
                { ps.propertiesBlock(@1); }
          opt_properties
        | %empty
        ;

opt_properties
        : properties
        | %empty
        ;

properties
        : properties property
        | property
        ;

property
        : NAME '=' propertyvalue ';'
                { ps.property(@1, @3); }
        ;

propertyvalue
        : STRINGCONSTANT
        | INTCONSTANT
        | REALCONSTANT
        | timeconstant
        | TRUE_
        | FALSE_
        ;

opt_fieldsblock
        : FIELDS ':'
                { ps.fieldsBlock(@1); }
          opt_fields
        | %empty
        ;

opt_fields
        : fields
        | %empty
        ;

fields
        : fields field
        | field
        ;

field
        : fieldmodifiers fielddatatype NAME
                { ps.fieldStart(@3, &@2); }
          opt_fieldvector opt_fieldenum opt_fieldvalue ';'
                { ps.attachComments(ps.field, @1, @7); }
        | fieldmodifiers NAME
                { ps.fieldStart(@2, nullptr); }
          opt_fieldvector opt_fieldenum opt_fieldvalue ';'
                { ps.attachComments(ps.field, @1, @6); }
        ;

fieldmodifiers
        : ABSTRACT
                { ps.setFieldModifiers(true, false); }
        | READONLY
                { ps.setFieldModifiers(false, true); }
        | ABSTRACT READONLY
                { ps.setFieldModifiers(true, true); }
        | READONLY ABSTRACT
                { ps.setFieldModifiers(true, true); }
        | %empty
                { ps.setFieldModifiers(false, false); }
        ;

fielddatatype
        : NAME
        | NAME '*'
        | CHARTYPE
        | SHORTTYPE
        | INTTYPE
        | LONGTYPE
        | UNSIGNED_ CHARTYPE
        | UNSIGNED_ SHORTTYPE
        | UNSIGNED_ INTTYPE
        | UNSIGNED_ LONGTYPE
        | DOUBLETYPE
        | STRINGTYPE
        | BOOLTYPE
        ;

opt_fieldvector
        : '[' INTCONSTANT ']'
                { ps.field->setIsVector(true); ps.field->setVectorSize(ps.text(@2).c_str()); }
        | '[' NAME ']'
                { ps.field->setIsVector(true); ps.field->setVectorSize(ps.text(@2).c_str()); }
        | '[' ']'
                { ps.field->setIsVector(true); }
        | %empty
        ;

opt_fieldenum
        : ENUM '(' NAME ')'
                { ps.field->setEnumName(ps.text(@3).c_str()); }
        | %empty
        ;

opt_fieldvalue
        : '=' fieldvalue
                { ps.field->setDefaultValue(ps.text(@2).c_str()); }
        | %empty
        ;

fieldvalue
        : fieldvalue_token fieldvalue
        | fieldvalue_token
        ;

fieldvalue_token
        : STRINGCONSTANT
        | CHARCONSTANT
        | INTCONSTANT
        | REALCONSTANT
        | timeconstant
        | TRUE_
        | FALSE_
        | NAME
        | '('
        | ')'
        | '.'
        | ','
        | '?'
        | ':'
        | AND
        | OR
        | XOR
        | EQ
        | NE
        | GT
        | GE
        | LS
        | LE
        | BIN_AND
        | BIN_OR
        | BIN_XOR
        | SHIFT_LEFT
        | SHIFT_RIGHT
        | '+'
        | '-'
        | '*'
        | '/'
        | '%'
        | '^'
        ;

enumvalue
        : INTCONSTANT
        | '-' INTCONSTANT
        | NAME
        ;

opt_semicolon
        : ';'
        | %empty
        ;

comma_or_semicolon
        : ','
        | ';'
        ;

%%

void nedyyerror(NEDParserContext& ps, const char* msg)
{
    ps.syntaxError(msg);
}
