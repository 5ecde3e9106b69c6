// NEDParserContext: the state of one run of the NED grammar and the tree-building operations its
// actions use. It knows the root, the parser (for error reports) and the source buffer (tokens
// carry no text: names, numbers and comments are fetched from the buffer by region), keeps the
// current element of each kind that later constructs attach to, and builds expression trees.
// Elements created without a parent (expression operands) are owned by the context until they
// are attached; those still unattached when the context goes away (a parse that ended early)
// are deleted with it.
#ifndef ZRX_NED_NEDPARSERCONTEXT_H
#define ZRX_NED_NEDPARSERCONTEXT_H

#include <string>
#include <vector>

#include "ned/nedsourcebuffer.h"
#include "nedelements.h"

class NEDParser;

class NEDParserContext {
    NEDParser& parser;
    const NEDSourceBuffer& source;
    std::string sourceName;
    bool parseExpressions;
    bool storeSource;
    std::vector<NEDElement*> unattached;

    void adopt(NEDElement* parent, NEDElement* child);
    NEDElement* createExpressionElement(int tagcode);
    NEDElement* substParent() const;
    NEDElement* blockWithCondition(int tagcode, NEDElement* parent, const NEDSourceRegion& keyword,
                                   const NEDSourceRegion& colon, const NEDSourceRegion* conditionRegion,
                                   NEDElement* condition);
    static void swapExpressionTargets(NEDElement* element, const char* attr1, const char* attr2);

public:
    NEDElement* root;

    // The current element of each kind; overwritten when the next one is created.
    ImportNode* imports = nullptr;
    ChannelNode* channel = nullptr;
    NetworkNode* network = nullptr;
    NEDElement* module = nullptr;
    MachinesNode* machines = nullptr;
    ParamsNode* params = nullptr;
    ParamNode* param = nullptr;
    GatesNode* gates = nullptr;
    SubmodulesNode* submods = nullptr;
    SubmoduleNode* submod = nullptr;
    SubstparamsNode* substparams = nullptr;
    GatesizesNode* gatesizes = nullptr;
    SubstmachinesNode* substmachines = nullptr;
    ConnectionsNode* conns = nullptr;
    ConnectionNode* conn = nullptr;
    ForLoopNode* forloop = nullptr;
    EnumNode* enump = nullptr;
    EnumFieldsNode* enumfields = nullptr;
    NEDElement* msgclassorstruct = nullptr;
    PropertiesNode* properties = nullptr;
    FieldsNode* fields = nullptr;
    FieldNode* field = nullptr;

    bool inLoop = false;
    bool inNetwork = false;
    bool isAbstract = false;
    bool isReadonly = false;

    NEDParserContext(NEDParser& parser, const NEDSourceBuffer& source, NEDElement* root, const char* sourceName);
    NEDParserContext(const NEDParserContext&) = delete;
    NEDParserContext& operator=(const NEDParserContext&) = delete;
    ~NEDParserContext();

    // Reports a problem at the scanner's current line; the parse goes on.
    void error(const char* msg);
    // Reports a message of the grammar's error handling (one trailing newline dropped).
    void syntaxError(const char* msg);

    std::string text(const NEDSourceRegion& region) const { return source.textOf(region); }
    // The text of a string constant without its quotes.
    std::string unquotedText(const NEDSourceRegion& region) const;

    // Creates an element located at the scanner's current line, appended to parent when given.
    NEDElement* createElementAt(int tagcode, NEDElement* parent);
    template <class T> T* create(int tagcode, NEDElement* parent)
    {
        return static_cast<T*>(createElementAt(tagcode, parent));
    }

    void attachComments(NEDElement* element, const NEDSourceRegion& from, const NEDSourceRegion& to);
    void attachTrailingComment(NEDElement* element, const NEDSourceRegion& symbol);
    void storeSourceCode(NEDElement* element, const NEDSourceRegion& region);
    // Sets attr from an expression: its tree under an "expression" element, or its source text.
    void addExpression(NEDElement* element, const char* attr, const NEDSourceRegion& region, NEDElement* expr);
    // The same for an expression written in brackets; the brackets are not part of its text.
    void addBracketedExpression(NEDElement* element, const char* attr, const NEDSourceRegion& region, NEDElement* expr);

    // Definitions and their contents.
    void channelHeader(const NEDSourceRegion& keyword, const NEDSourceRegion& name);
    void channelAttr(const NEDSourceRegion& word, const NEDSourceRegion& exprRegion, NEDElement* expr);
    void moduleHeader(int tagcode, const NEDSourceRegion& keyword, const NEDSourceRegion& name);
    void networkHeader(const NEDSourceRegion& keyword, const NEDSourceRegion& name, const NEDSourceRegion& type,
                       const NEDSourceRegion& end);
    void machinesBlock(const NEDSourceRegion& keyword, const NEDSourceRegion& colon);
    void machine(const NEDSourceRegion& name);
    void paramsBlock(const NEDSourceRegion& keyword, const NEDSourceRegion& colon);
    void parameter(const NEDSourceRegion& name, const char* dataType);
    void gatesBlock(const NEDSourceRegion& keyword, const NEDSourceRegion& colon);
    void gate(const NEDSourceRegion& name, const NEDSourceRegion& end, int direction, bool isVector);
    void submodulesBlock(const NEDSourceRegion& keyword, const NEDSourceRegion& colon);
    void submodule(const NEDSourceRegion& name, const NEDSourceRegion& end);
    void substmachinesBlock(const NEDSourceRegion& keyword, const NEDSourceRegion& colon,
                            const NEDSourceRegion* conditionRegion = nullptr, NEDElement* condition = nullptr);
    void substmachine(const NEDSourceRegion& name);
    void substparamsBlock(const NEDSourceRegion& keyword, const NEDSourceRegion& colon,
                          const NEDSourceRegion* conditionRegion = nullptr, NEDElement* condition = nullptr);
    void substparam(const NEDSourceRegion& name, const NEDSourceRegion& exprRegion, NEDElement* expr);
    void gatesizesBlock(const NEDSourceRegion& keyword, const NEDSourceRegion& colon,
                        const NEDSourceRegion* conditionRegion = nullptr, NEDElement* condition = nullptr);
    GatesizeNode* gatesize(const NEDSourceRegion& name, const NEDSourceRegion& end);
    void displayString(NEDElement* parent, const NEDSourceRegion& string);
    void connectionsBlock(bool checkUnconnected, const NEDSourceRegion& keyword, const NEDSourceRegion& colon);

    // Connections and for-loops.
    void beginForLoop();
    void endForLoop(const NEDSourceRegion& forKeyword, const NEDSourceRegion& doKeyword, const NEDSourceRegion& endfor);
    void loopVar(const NEDSourceRegion& name, const NEDSourceRegion& fromRegion, NEDElement* from,
                 const NEDSourceRegion& toRegion, NEDElement* to);
    void startConnection();
    void connModule(bool src, const NEDSourceRegion& name, const NEDSourceRegion* index, NEDElement* indexExpr);
    void connGate(bool src, const NEDSourceRegion& name, const NEDSourceRegion* index, NEDElement* indexExpr,
                  bool plusplus);
    void connChannelType(const NEDSourceRegion& name);
    void connAttr(const NEDSourceRegion& word, const NEDSourceRegion& exprRegion, NEDElement* expr);
    void endConnection(bool leftArrow, const NEDSourceRegion& from, const NEDSourceRegion& to);

    // Message-compiler declarations.
    void cplusplus(const NEDSourceRegion& keyword, const NEDSourceRegion& body);
    NEDElement* declaration(int tagcode, const NEDSourceRegion& keyword, const NEDSourceRegion& name,
                            const NEDSourceRegion& commentEnd);
    void enumHeader(const NEDSourceRegion& keyword, const NEDSourceRegion& name, const NEDSourceRegion* extends);
    EnumFieldNode* enumField(const NEDSourceRegion& name, const NEDSourceRegion& end);
    void classHeader(int tagcode, const NEDSourceRegion& keyword, const NEDSourceRegion& name,
                     const NEDSourceRegion* extends);
    void propertiesBlock(const NEDSourceRegion& keyword);
    void property(const NEDSourceRegion& name, const NEDSourceRegion& value);
    void fieldsBlock(const NEDSourceRegion& keyword);
    void setFieldModifiers(bool abstract, bool readonly);
    void fieldStart(const NEDSourceRegion& name, const NEDSourceRegion* dataType);

    // Expression trees; all return null when expressions are kept as text.
    NEDElement* createOperator(const char* name, NEDElement* op1, NEDElement* op2 = nullptr, NEDElement* op3 = nullptr);
    NEDElement* createFunction(const char* name, NEDElement* arg1 = nullptr, NEDElement* arg2 = nullptr,
                               NEDElement* arg3 = nullptr, NEDElement* arg4 = nullptr);
    NEDElement* createParamRefOrIdent(const NEDSourceRegion& name);
    NEDElement* createParamRef(const NEDSourceRegion& name, bool isRef, bool isAncestor);
    NEDElement* createIdent(const NEDSourceRegion& name);
    NEDElement* createConst(int type, const char* value);
    NEDElement* createStringConst(const NEDSourceRegion& string);
    // Time constants are converted and checked even when expressions are kept as text.
    NEDElement* createTimeConst(const NEDSourceRegion& region);
    NEDElement* unaryMinus(NEDElement* operand);
};

#endif
