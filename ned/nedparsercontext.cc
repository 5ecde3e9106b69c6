/*
 * Builds the element tree while the grammar runs: the grammar calls one method per construct and
 * passes the source regions of its parts. Header and block methods remember the element they
 * create, and later calls append to it, so a block must be opened before its entries. Expressions
 * are built from the inside out: their nodes start without a parent, wait in the unattached list
 * and are adopted by the operator, function or expression element above them. When expressions are
 * not parsed, the node builders return null and the source text goes into the attribute instead.
 * Names, texts and comments are cut from the source buffer by region.
 */
#include "ned/nedparsercontext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kernel/zrxutil.h"
#include "ned/nedelementfactory.h"
#include "ned/nedparser.h"
#include "ned/nedyylexer.h"

namespace {

// The shortest "%g"-style text that reads back as exactly v.
std::string formatExactly(double v)
{
    char buf[40];
    // 0.1 reads back exactly at 6 digits and stays "0.1", while a third needs 16. For an IEEE
    // double 17 digits are enough, so the last round always gives an exact text for a finite
    // value.
    for (int precision = 6; precision <= 17; precision++) {
        snprintf(buf, sizeof(buf), "%.*g", precision, v);
        if (strtod(buf, nullptr) == v)
            break;
    }
    return buf;
}

// Moves both ends inwards on their own lines: columns 10 to 15 shrunk by 1 become 11 to 14. The
// caller must know that the region has that many characters to lose at each end.
NEDSourceRegion shrink(const NEDSourceRegion& region, int columns)
{
    NEDSourceRegion inner = region;
    inner.first_column += columns;
    inner.last_column -= columns;
    return inner;
}

void swapAttributes(NEDElement* element, const char* attr1, const char* attr2)
{
    // Copied, because setting the first attribute may release the text its getter returned. Both
    // names must be attributes of the element: an unknown one reads as null, which a std::string
    // cannot be built from.
    std::string value1 = element->getAttribute(attr1);
    std::string value2 = element->getAttribute(attr2);
    element->setAttribute(attr1, value2.c_str());
    element->setAttribute(attr2, value1.c_str());
}

// Gives null if the attribute has no expression child. The cast is sound because the search only
// returns elements with the expression tag.
ExpressionNode* findExpression(NEDElement* element, const char* target)
{
    return static_cast<ExpressionNode*>(element->getFirstChildWithAttribute(NED_EXPRESSION, "target", target));
}

} // namespace

// The parser's settings are read once here and hold for the whole parse. The root stays the
// property of the parser; this object only appends to it.
NEDParserContext::NEDParserContext(NEDParser& parser, const NEDSourceBuffer& source, NEDElement* root,
                                   const char* sourceName)
    : parser(parser), source(source), sourceName(sourceName), parseExpressions(parser.getParseExpressions()),
      storeSource(parser.getStoreSource()), root(root)
{
}

NEDParserContext::~NEDParserContext()
{
    // Operands still waiting for their operator when the parse stopped. Those that did get a
    // parent go with it, so only the parentless ones are deleted (decided before any is deleted).
    std::vector<NEDElement*> orphans;
    for (NEDElement* e : unattached)
        if (!e->getParent())
            orphans.push_back(e);
    for (NEDElement* e : orphans)
        delete e;
}

void NEDParserContext::error(const char* msg)
{
    // The line is where the scanner stands now, which can be past the start of the construct that
    // the message is about.
    parser.error(msg, nedLexerCurrentLine());
}

void NEDParserContext::syntaxError(const char* msg)
{
    std::string text = msg;
    // The message becomes part of a single output line, so a newline at its end is dropped.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    error(text.c_str());
}

std::string NEDParserContext::unquotedText(const NEDSourceRegion& region) const
{
    std::string quoted = text(region);
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one. Text without quotes on both ends is returned unchanged, and escapes inside are left as
    // written.
    if (quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"')
        return quoted.substr(1, quoted.size() - 2);
    return quoted;
}

// Creates the element with its defaults and a location such as "a.ned:12", taken from the
// scanner's current line. With a parent, the element belongs to the tree at once; without one it
// is listed in unattached, so that the destructor can delete it if the parse stops before it is
// adopted.
NEDElement* NEDParserContext::createElementAt(int tagcode, NEDElement* parent)
{
    NEDElement* element = NEDElementFactory::getInstance()->createElement(tagcode);
    std::string location = sourceName + ":" + std::to_string(nedLexerCurrentLine());
    element->setSourceLocation(location.c_str());
    if (parent)
        parent->appendChild(element);
    else
        unattached.push_back(element);
    return element;
}

void NEDParserContext::adopt(NEDElement* parent, NEDElement* child)
{
    // Null is normal here: it stands for an operand that the operator does not have, or for an
    // expression that was not built.
    if (!child)
        return;
    // From here on the parent owns the child. An entry left in the list would dangle if the parent
    // were deleted before this object.
    unattached.erase(std::remove(unattached.begin(), unattached.end(), child), unattached.end());
    parent->appendChild(child);
}

// The banner comment is looked up above the first region and the right comment after the second.
// For a header the two are usually the keyword and the last word or colon, for an entry its name
// and its end.
void NEDParserContext::attachComments(NEDElement* element, const NEDSourceRegion& from, const NEDSourceRegion& to)
{
    element->setAttribute("banner-comment", source.commentAbove(from).c_str());
    element->setAttribute("right-comment", source.commentAfter(to).c_str());
}

void NEDParserContext::attachTrailingComment(NEDElement* element, const NEDSourceRegion& symbol)
{
    element->setAttribute("trailing-comment", source.commentAfter(symbol).c_str());
}

void NEDParserContext::storeSourceCode(NEDElement* element, const NEDSourceRegion& region)
{
    if (storeSource)
        element->setAttribute("source-code", text(region).c_str());
}

// Stores a value in one of two forms. With expressions parsed, the element gets an expression
// child whose target names the attribute, and the attribute itself is not touched; otherwise the
// attribute takes the source text and expr is not used.
void NEDParserContext::addExpression(NEDElement* element, const char* attr, const NEDSourceRegion& region,
                                     NEDElement* expr)
{
    if (!parseExpressions) {
        element->setAttribute(attr, text(region).c_str());
        return;
    }
    ExpressionNode* expression = create<ExpressionNode>(NED_EXPRESSION, element);
    expression->setTarget(attr);
    // If expr is null, the expression element stays in the tree without children.
    adopt(expression, expr);
}

void NEDParserContext::addBracketedExpression(NEDElement* element, const char* attr, const NEDSourceRegion& region,
                                              NEDElement* expr)
{
    // The region includes the brackets, so one column comes off each end and "[i+1]" is stored as
    // "i+1".
    addExpression(element, attr, shrink(region, 1), expr);
}

void NEDParserContext::channelHeader(const NEDSourceRegion& keyword, const NEDSourceRegion& name)
{
    // Remembered as the parent of the attributes that channelAttr() adds, so the header has to
    // come first.
    channel = create<ChannelNode>(NED_CHANNEL, root);
    channel->setName(text(name).c_str());
    attachComments(channel, keyword, name);
}

void NEDParserContext::channelAttr(const NEDSourceRegion& word, const NEDSourceRegion& exprRegion, NEDElement* expr)
{
    // The value may be an expression child or plain text, as addExpression() decides; the comments
    // are taken around the whole entry, from the word to the end of the value.
    ChannelAttrNode* attr = create<ChannelAttrNode>(NED_CHANNEL_ATTR, channel);
    attr->setName(text(word).c_str());
    addExpression(attr, "value", exprRegion, expr);
    attachComments(attr, word, exprRegion);
}

void NEDParserContext::moduleHeader(int tagcode, const NEDSourceRegion& keyword, const NEDSourceRegion& name)
{
    // The tag code decides the class, so the name is set by attribute name and not through a typed
    // setter. The blocks that follow attach themselves to this element.
    module = createElementAt(tagcode, root);
    module->setAttribute("name", text(name).c_str());
    attachComments(module, keyword, name);
}

void NEDParserContext::networkHeader(const NEDSourceRegion& keyword, const NEDSourceRegion& name,
                                     const NEDSourceRegion& type, const NEDSourceRegion& end)
{
    network = create<NetworkNode>(NED_NETWORK, root);
    network->setName(text(name).c_str());
    network->setTypeName(text(type).c_str());
    attachComments(network, keyword, end);
    // While this is set, substParent() sends substitution blocks to the network and not to the
    // last submodule.
    inNetwork = true;
}

void NEDParserContext::machinesBlock(const NEDSourceRegion& keyword, const NEDSourceRegion& colon)
{
    // Needs the module from moduleHeader(), and is in turn the parent for the calls to machine().
    machines = create<MachinesNode>(NED_MACHINES, module);
    attachComments(machines, keyword, colon);
}

void NEDParserContext::machine(const NEDSourceRegion& name)
{
    MachineNode* node = create<MachineNode>(NED_MACHINE, machines);
    node->setName(text(name).c_str());
    // The entry is a single word, so the same region serves as its start and its end.
    attachComments(node, name, name);
}

void NEDParserContext::paramsBlock(const NEDSourceRegion& keyword, const NEDSourceRegion& colon)
{
    params = create<ParamsNode>(NED_PARAMS, module);
    attachComments(params, keyword, colon);
}

void NEDParserContext::parameter(const NEDSourceRegion& name, const char* dataType)
{
    // Kept in a member so that later steps can still complete this parameter. The data type comes
    // as text chosen by the caller, not as a region of the source.
    param = create<ParamNode>(NED_PARAM, params);
    param->setName(text(name).c_str());
    param->setDataType(dataType);
}

void NEDParserContext::gatesBlock(const NEDSourceRegion& keyword, const NEDSourceRegion& colon)
{
    gates = create<GatesNode>(NED_GATES, module);
    attachComments(gates, keyword, colon);
}

void NEDParserContext::gate(const NEDSourceRegion& name, const NEDSourceRegion& end, int direction, bool isVector)
{
    GateNode* node = create<GateNode>(NED_GATE, gates);
    node->setName(text(name).c_str());
    // The direction is the attribute's enum code, not its text; the caller must pass one that the
    // attribute knows.
    node->setDirection(direction);
    node->setIsVector(isVector);
    attachComments(node, name, end);
}

void NEDParserContext::submodulesBlock(const NEDSourceRegion& keyword, const NEDSourceRegion& colon)
{
    submods = create<SubmodulesNode>(NED_SUBMODULES, module);
    attachComments(submods, keyword, colon);
}

void NEDParserContext::submodule(const NEDSourceRegion& name, const NEDSourceRegion& end)
{
    // Becomes the target of the substitution and gate size blocks that follow, until the next
    // submodule replaces it.
    submod = create<SubmoduleNode>(NED_SUBMODULE, submods);
    submod->setName(text(name).c_str());
    attachComments(submod, name, end);
}

// Substitutions occur both in a submodule and in a network; this picks the one being read, so the
// block methods need not know the difference.
NEDElement* NEDParserContext::substParent() const
{
    if (inNetwork)
        return network;
    return submod;
}

// The shared part of the blocks that may carry a condition. A null conditionRegion means none was
// written, and then no condition is stored in either form. The condition is added before the
// entries, so its expression child stands ahead of them.
NEDElement* NEDParserContext::blockWithCondition(int tagcode, NEDElement* parent, const NEDSourceRegion& keyword,
                                                 const NEDSourceRegion& colon, const NEDSourceRegion* conditionRegion,
                                                 NEDElement* condition)
{
    NEDElement* block = createElementAt(tagcode, parent);
    if (conditionRegion)
        addExpression(block, "condition", *conditionRegion, condition);
    attachComments(block, keyword, colon);
    return block;
}

void NEDParserContext::substmachinesBlock(const NEDSourceRegion& keyword, const NEDSourceRegion& colon,
                                          const NEDSourceRegion* conditionRegion, NEDElement* condition)
{
    // The cast holds because the factory picks the class by the tag code passed here; the code and
    // the type must be changed together.
    substmachines = static_cast<SubstmachinesNode*>(
        blockWithCondition(NED_SUBSTMACHINES, substParent(), keyword, colon, conditionRegion, condition));
}

void NEDParserContext::substmachine(const NEDSourceRegion& name)
{
    SubstmachineNode* node = create<SubstmachineNode>(NED_SUBSTMACHINE, substmachines);
    node->setName(text(name).c_str());
    attachComments(node, name, name);
}

void NEDParserContext::substparamsBlock(const NEDSourceRegion& keyword, const NEDSourceRegion& colon,
                                        const NEDSourceRegion* conditionRegion, NEDElement* condition)
{
    substparams = static_cast<SubstparamsNode*>(
        blockWithCondition(NED_SUBSTPARAMS, substParent(), keyword, colon, conditionRegion, condition));
}

void NEDParserContext::substparam(const NEDSourceRegion& name, const NEDSourceRegion& exprRegion, NEDElement* expr)
{
    // Belongs to the block opened last by substparamsBlock(), whether that sits in a submodule or
    // in the network.
    SubstparamNode* node = create<SubstparamNode>(NED_SUBSTPARAM, substparams);
    node->setName(text(name).c_str());
    addExpression(node, "value", exprRegion, expr);
    attachComments(node, name, exprRegion);
}

void NEDParserContext::gatesizesBlock(const NEDSourceRegion& keyword, const NEDSourceRegion& colon,
                                      const NEDSourceRegion* conditionRegion, NEDElement* condition)
{
    // Unlike the substitution blocks, this one goes to the submodule directly, without
    // substParent().
    gatesizes = static_cast<GatesizesNode*>(
        blockWithCondition(NED_GATESIZES, submod, keyword, colon, conditionRegion, condition));
}

GatesizeNode* NEDParserContext::gatesize(const NEDSourceRegion& name, const NEDSourceRegion& end)
{
    GatesizeNode* node = create<GatesizeNode>(NED_GATESIZE, gatesizes);
    node->setName(text(name).c_str());
    attachComments(node, name, end);
    // Returned so that the caller can still add to the entry, such as the size itself, which is
    // not set here.
    return node;
}

void NEDParserContext::displayString(NEDElement* parent, const NEDSourceRegion& string)
{
    DisplayStringNode* node = create<DisplayStringNode>(NED_DISPLAY_STRING, parent);
    // The value is stored without its surrounding quotes.
    node->setValue(unquotedText(string).c_str());
}

void NEDParserContext::connectionsBlock(bool checkUnconnected, const NEDSourceRegion& keyword,
                                        const NEDSourceRegion& colon)
{
    conns = create<ConnectionsNode>(NED_CONNECTIONS, module);
    conns->setCheckUnconnected(checkUnconnected);
    attachComments(conns, keyword, colon);
}

void NEDParserContext::beginForLoop()
{
    // The loop becomes the parent of its variables and, while inLoop is set, of the connections.
    forloop = create<ForLoopNode>(NED_FOR_LOOP, conns);
    inLoop = true;
}

void NEDParserContext::endForLoop(const NEDSourceRegion& forKeyword, const NEDSourceRegion& doKeyword,
                                  const NEDSourceRegion& endfor)
{
    // Only the flag ends the loop: later connections go to the connections block again and names
    // no longer match loop variables. The forloop pointer stays valid and is still needed for the
    // comments below.
    inLoop = false;
    attachComments(forloop, forKeyword, doKeyword);
    attachTrailingComment(forloop, endfor);
}

// Both bounds were built before this element exists, so a name in them cannot match this variable,
// only ones added to the loop earlier. The start bound is stored before the end bound.
void NEDParserContext::loopVar(const NEDSourceRegion& name, const NEDSourceRegion& fromRegion, NEDElement* from,
                               const NEDSourceRegion& toRegion, NEDElement* to)
{
    LoopVarNode* var = create<LoopVarNode>(NED_LOOP_VAR, forloop);
    var->setParamName(text(name).c_str());
    addExpression(var, "from-value", fromRegion, from);
    addExpression(var, "to-value", toRegion, to);
    attachComments(var, name, toRegion);
}

void NEDParserContext::startConnection()
{
    // The cast gives both branches the common type NEDElement*, which the conditional operator
    // cannot work out from two sibling classes.
    conn = create<ConnectionNode>(NED_CONNECTION, inLoop ? static_cast<NEDElement*>(forloop) : conns);
}

// Until endConnection() runs, src means the side as it was written, not the side the messages
// leave. A null index means that no brackets were written.
void NEDParserContext::connModule(bool src, const NEDSourceRegion& name, const NEDSourceRegion* index,
                                  NEDElement* indexExpr)
{
    conn->setAttribute(src ? "src-module" : "dest-module", text(name).c_str());
    if (index)
        addBracketedExpression(conn, src ? "src-module-index" : "dest-module-index", *index, indexExpr);
}

void NEDParserContext::connGate(bool src, const NEDSourceRegion& name, const NEDSourceRegion* index,
                                NEDElement* indexExpr, bool plusplus)
{
    conn->setAttribute(src ? "src-gate" : "dest-gate", text(name).c_str());
    if (index)
        addBracketedExpression(conn, src ? "src-gate-index" : "dest-gate-index", *index, indexExpr);
    // Set only when the marker was written; otherwise the attribute keeps its default.
    if (plusplus)
        conn->setAttribute(src ? "src-gate-plusplus" : "dest-gate-plusplus", "true");
}

void NEDParserContext::connChannelType(const NEDSourceRegion& name)
{
    ConnAttrNode* attr = create<ConnAttrNode>(NED_CONN_ATTR, conn);
    attr->setName("channel");
    // The type name is stored like any other connection attribute, under the name "channel" and as
    // a string constant. When expressions are not parsed, createConst() returns null and the bare
    // name becomes the attribute text.
    addExpression(attr, "value", name, createConst(NED_CONST_STRING, text(name).c_str()));
}

void NEDParserContext::connAttr(const NEDSourceRegion& word, const NEDSourceRegion& exprRegion, NEDElement* expr)
{
    ConnAttrNode* attr = create<ConnAttrNode>(NED_CONN_ATTR, conn);
    attr->setName(text(word).c_str());
    addExpression(attr, "value", exprRegion, expr);
}

void NEDParserContext::swapExpressionTargets(NEDElement* element, const char* attr1, const char* attr2)
{
    // Both are looked up before either changes, so the second lookup cannot find the first.
    ExpressionNode* expr1 = findExpression(element, attr1);
    ExpressionNode* expr2 = findExpression(element, attr2);
    // Either side may have no index. With one on the first side only, its expression moves to the
    // second attribute and nothing comes back.
    if (expr1)
        expr1->setTarget(attr2);
    if (expr2)
        expr2->setTarget(attr1);
}

// Completes the connection once its arrow is known. In "a.in <-- b.out" the sides are read as
// source a.in and destination b.out; after the swap the source is b.out and the destination a.in.
void NEDParserContext::endConnection(bool leftArrow, const NEDSourceRegion& from, const NEDSourceRegion& to)
{
    if (leftArrow) {
        // The source side is always the one the messages leave.
        swapAttributes(conn, "src-module", "dest-module");
        // Index texts are filled only when expressions are not parsed; otherwise the index is an
        // expression child, which swapExpressionTargets() handles below. Doing both covers either
        // mode, and the one that does not apply changes nothing.
        swapAttributes(conn, "src-module-index", "dest-module-index");
        swapAttributes(conn, "src-gate", "dest-gate");
        swapAttributes(conn, "src-gate-index", "dest-gate-index");
        swapAttributes(conn, "src-gate-plusplus", "dest-gate-plusplus");
        swapExpressionTargets(conn, "src-module-index", "dest-module-index");
        swapExpressionTargets(conn, "src-gate-index", "dest-gate-index");
    }
    // The direction still tells how the source was written, which the swapped sides no longer
    // show.
    conn->setArrowDirection(leftArrow ? NED_ARROWDIR_LEFT : NED_ARROWDIR_RIGHT);
    attachComments(conn, from, to);
}

void NEDParserContext::cplusplus(const NEDSourceRegion& keyword, const NEDSourceRegion& body)
{
    CplusplusNode* node = create<CplusplusNode>(NED_CPLUSPLUS, root);
    // The region includes the delimiters around the body, two characters at each end; the text
    // between them is stored as written, line breaks included.
    node->setBody(text(shrink(body, 2)).c_str());
    attachComments(node, keyword, body);
}

// Serves several top-level declarations that consist of little more than a name, so the tag code
// must be of a class with a "name" attribute. The caller passes the region after which the right
// comment is looked for.
NEDElement* NEDParserContext::declaration(int tagcode, const NEDSourceRegion& keyword, const NEDSourceRegion& name,
                                          const NEDSourceRegion& commentEnd)
{
    NEDElement* node = createElementAt(tagcode, root);
    node->setAttribute("name", text(name).c_str());
    attachComments(node, keyword, commentEnd);
    return node;
}

void NEDParserContext::enumHeader(const NEDSourceRegion& keyword, const NEDSourceRegion& name,
                                  const NEDSourceRegion* extends)
{
    enump = create<EnumNode>(NED_ENUM, root);
    enump->setName(text(name).c_str());
    if (extends)
        enump->setExtendsName(text(*extends).c_str());
    // The right comment follows the last word of the header, which is the base name if there is
    // one.
    attachComments(enump, keyword, extends ? *extends : name);
    // Created along with the header, so enumField() has its parent even though no separate call
    // opens the list.
    enumfields = create<EnumFieldsNode>(NED_ENUM_FIELDS, enump);
}

EnumFieldNode* NEDParserContext::enumField(const NEDSourceRegion& name, const NEDSourceRegion& end)
{
    EnumFieldNode* node = create<EnumFieldNode>(NED_ENUM_FIELD, enumfields);
    node->setName(text(name).c_str());
    attachComments(node, name, end);
    // Returned so that the caller can set the field's value, which is not known here.
    return node;
}

void NEDParserContext::classHeader(int tagcode, const NEDSourceRegion& keyword, const NEDSourceRegion& name,
                                   const NEDSourceRegion* extends)
{
    // One member serves each kind of definition that has properties and fields; propertiesBlock()
    // and fieldsBlock() append to whichever was opened last.
    msgclassorstruct = createElementAt(tagcode, root);
    msgclassorstruct->setAttribute("name", text(name).c_str());
    if (extends)
        msgclassorstruct->setAttribute("extends-name", text(*extends).c_str());
    attachComments(msgclassorstruct, keyword, extends ? *extends : name);
}

void NEDParserContext::propertiesBlock(const NEDSourceRegion& keyword)
{
    properties = create<PropertiesNode>(NED_PROPERTIES, msgclassorstruct);
    attachComments(properties, keyword, keyword);
}

void NEDParserContext::property(const NEDSourceRegion& name, const NEDSourceRegion& value)
{
    PropertyNode* node = create<PropertyNode>(NED_PROPERTY, properties);
    node->setName(text(name).c_str());
    // The value is kept exactly as written, with any quotes, unlike display strings and string
    // constants.
    node->setValue(text(value).c_str());
    attachComments(node, name, value);
}

void NEDParserContext::fieldsBlock(const NEDSourceRegion& keyword)
{
    fields = create<FieldsNode>(NED_FIELDS, msgclassorstruct);
    attachComments(fields, keyword, keyword);
}

// The modifiers come before the field they belong to, so they are held here until fieldStart()
// copies them. They are not reset there, and a field without modifiers needs its own call with
// false for both.
void NEDParserContext::setFieldModifiers(bool abstract, bool readonly)
{
    isAbstract = abstract;
    isReadonly = readonly;
}

void NEDParserContext::fieldStart(const NEDSourceRegion& name, const NEDSourceRegion* dataType)
{
    field = create<FieldNode>(NED_FIELD, fields);
    field->setName(text(name).c_str());
    // Null means that the field was written without a type; the attribute then keeps its default.
    if (dataType)
        field->setDataType(text(*dataType).c_str());
    field->setIsAbstract(isAbstract);
    field->setIsReadonly(isReadonly);
}

// The one place that decides whether expression nodes are built. Each builder below must test the
// result for null before filling in the node, and adopt() lets the null pass through the levels
// above.
NEDElement* NEDParserContext::createExpressionElement(int tagcode)
{
    if (!parseExpressions)
        return nullptr;
    return createElementAt(tagcode, nullptr);
}

NEDElement* NEDParserContext::createOperator(const char* name, NEDElement* op1, NEDElement* op2, NEDElement* op3)
{
    OperatorNode* node = static_cast<OperatorNode*>(createExpressionElement(NED_OPERATOR));
    if (!node)
        return nullptr;
    node->setName(name);
    // The operands are adopted in the order written, and nulls are skipped, so the number of
    // children tells a unary, binary or three-part operator. For a-b*c the product is built first,
    // and then the minus adopts a and the product.
    adopt(node, op1);
    adopt(node, op2);
    adopt(node, op3);
    return node;
}

NEDElement* NEDParserContext::createFunction(const char* name, NEDElement* arg1, NEDElement* arg2, NEDElement* arg3,
                                             NEDElement* arg4)
{
    FunctionNode* node = static_cast<FunctionNode*>(createExpressionElement(NED_FUNCTION));
    if (!node)
        return nullptr;
    node->setName(name);
    // Arguments keep their order; a call with two of them passes null for the rest and gets two
    // children.
    adopt(node, arg1);
    adopt(node, arg2);
    adopt(node, arg3);
    adopt(node, arg4);
    return node;
}

NEDElement* NEDParserContext::createParamRefOrIdent(const NEDSourceRegion& name)
{
    std::string paramName = text(name);
    // Inside a loop, a name that matches one of its variables is an identifier; any other name,
    // and any name outside a loop, is a parameter reference. With a loop over i, "i" gives an
    // ident element and "n" a param-ref.
    if (inLoop && forloop && forloop->getFirstChildWithAttribute(NED_LOOP_VAR, "param-name", paramName.c_str()))
        return createIdent(name);
    return createParamRef(name, false, false);
}

NEDElement* NEDParserContext::createParamRef(const NEDSourceRegion& name, bool isRef, bool isAncestor)
{
    ParamRefNode* node = static_cast<ParamRefNode*>(createExpressionElement(NED_PARAM_REF));
    if (!node)
        return nullptr;
    node->setParamName(text(name).c_str());
    // Both flags come from the caller, which knows the form in which the reference was written; a
    // plain name has neither.
    node->setIsRef(isRef);
    node->setIsAncestor(isAncestor);
    return node;
}

NEDElement* NEDParserContext::createIdent(const NEDSourceRegion& name)
{
    IdentNode* node = static_cast<IdentNode*>(createExpressionElement(NED_IDENT));
    if (!node)
        return nullptr;
    node->setName(text(name).c_str());
    return node;
}

NEDElement* NEDParserContext::createConst(int type, const char* value)
{
    ConstNode* node = static_cast<ConstNode*>(createExpressionElement(NED_CONST));
    if (!node)
        return nullptr;
    // The type is one of the NED_CONST codes and the value is always text, numbers included, so
    // unaryMinus() can work on the characters.
    node->setType(type);
    node->setValue(value);
    return node;
}

NEDElement* NEDParserContext::createStringConst(const NEDSourceRegion& string)
{
    return createConst(NED_CONST_STRING, unquotedText(string).c_str());
}

NEDElement* NEDParserContext::createTimeConst(const NEDSourceRegion& region)
{
    std::string written = text(region);
    double seconds = strToSimtime(written.c_str());
    // A negative result marks a text that is not a valid time. It is reported, but the constant is
    // still created so that the parse can go on. The check also runs when expressions are not
    // parsed.
    if (seconds < 0) {
        char msg[160];
        // The text is cut to 100 characters, so the whole message fits the 160-byte buffer.
        snprintf(msg, sizeof(msg), "invalid time constant '%.100s'", written.c_str());
        error(msg);
    }
    ConstNode* node = static_cast<ConstNode*>(createConst(NED_CONST_TIME, formatExactly(seconds).c_str()));
    // The element carries both forms: the value as a plain number that reads back exactly, and the
    // text as written with its units.
    if (node)
        node->setText(written.c_str());
    return node;
}

NEDElement* NEDParserContext::unaryMinus(NEDElement* operand)
{
    // Null means that expressions are not being parsed, so there is nothing to negate.
    if (!operand)
        return nullptr;
    // Anything but a constant gets a minus operator above it. A numeric constant is changed in
    // place instead, so -5 becomes one constant "-5" and not an operator with a child.
    if (operand->getTagCode() != NED_CONST)
        return createOperator("-", operand);
    ConstNode* constant = static_cast<ConstNode*>(operand);
    // A copy, so the text stays intact while setValue() replaces the one the constant holds.
    std::string value = constant->getValue();
    if (constant->getType() != NED_CONST_INT && constant->getType() != NED_CONST_REAL) {
        char msg[160];
        snprintf(msg, sizeof(msg), "unary minus not accepted before '%.100s'", value.c_str());
        error(msg);
        // The operand goes back unchanged, so the expression stays complete and the parse
        // continues after the report.
        return operand;
    }
    // A constant that already carries a minus (- -5) loses it instead of getting a second one.
    constant->setValue(!value.empty() && value[0] == '-' ? value.substr(1).c_str() : ("-" + value).c_str());
    return constant;
}
