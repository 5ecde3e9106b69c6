/*
 * Finds errors of meaning in a NED tree without changing it, through one validateElement overload
 * per checked element class. Two helpers carry the repeated rules, unique names among siblings and
 * expression-valued attributes, and many overloads just choose their arguments. References are
 * resolved upwards: scopeOf finds the enclosing elements, and isCompoundModuleParam looks up
 * parameters from there. validate() switches on the caches behind these two for the length of one
 * walk.
 */
#include "ned/nedbasicvalidator.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "ned/nederror.h"

namespace {

// The functions whose argument counts are known here, grouped by count. The builder looks up
// names not listed among the registered functions.
struct FunctionArity {
    int args;
    std::initializer_list<const char*> names;
};

// A function with a variable argument count stands in one row per count, as 'uniform' does under 2
// and 3. Counts above 4 would also need the limit in validateElement(FunctionNode*) raised.
const FunctionArity knownFunctions[] = {
    {1,
     {"fabs", "acos", "asin", "atan", "sin", "cos", "tan", "ceil", "floor", "exp", "sqrt", "log", "log10",
      "exponential", "chi_square", "student_t", "bernoulli", "geometric", "poisson"}},
    {2, {"fmod",       "atan2",     "hypot",       "pow",         "min",
         "max",        "uniform",   "normal",      "truncnormal", "gamma_d",
         "beta",       "erlang_k",  "cauchy",      "lognormal",   "weibull",
         "intuniform", "binomial",  "negbinomial", "exponential", "chi_square",
         "student_t",  "bernoulli", "geometric",   "poisson",     "genk_exponential"}},
    {3,
     {"triang", "pareto_shifted", "hypergeometric", "uniform", "normal", "truncnormal", "gamma_d", "beta", "erlang_k",
      "cauchy", "lognormal", "weibull", "intuniform", "binomial", "negbinomial", "genk_uniform", "genk_intuniform",
      "genk_normal", "genk_truncnormal"}},
    {4, {"triang", "pareto_shifted", "hypergeometric"}},
};

// Name -> bit k set when the function takes k arguments.
const std::unordered_map<std::string_view, unsigned>& functionArities()
{
    static const std::unordered_map<std::string_view, unsigned> table = [] {
        std::unordered_map<std::string_view, unsigned> out;
        // A new name starts at 0 and each row adds one bit: 'uniform' gets 1 << 2 = 4 and 1 << 3 =
        // 8, together 12.
        for (const FunctionArity& row : knownFunctions)
            for (const char* name : row.names)
                out[name] |= 1u << row.args;
        return out;
    }();
    return table;
}

// An operator name is searched for as a substring of these texts, in this order.
const char* const unaryOperators = "! ~";
const char* const minusOperator = "-";
const char* const binaryOperators = "+ * / % ^ == != > >= < <= && || ## & | # << >>";
const char* const ternaryOperator = "?:";

bool isEmpty(const char* s)
{
    return !s || !*s;
}

bool isStringConst(const NEDElement* node)
{
    return node && node->getTagCode() == NED_CONST &&
           static_cast<const ConstNode*>(node)->getType() == NED_CONST_STRING;
}

// Whether the text is used up entirely by strtol/strtod (an empty text passes).
bool isWholeLong(const char* s)
{
    // Base 0 lets the prefix choose the base, so 0x1F and 017 pass, while 08 fails: the parse
    // reads an octal 0 and stops at the 8. Just the syntax is judged, not whether the number fits
    // a long.
    char* end = nullptr;
    strtol(s, &end, 0);
    return *end == '\0';
}

bool isWholeDouble(const char* s)
{
    char* end = nullptr;
    strtod(s, &end);
    return *end == '\0';
}

} // namespace

void NEDBasicValidator::validate(NEDElement* node)
{
    // The caches hold element addresses and pointers to attribute texts, so they are emptied
    // before and after the walk. Left over, they could answer for another tree whose elements lie
    // at the same addresses.
    scopes.clear();
    moduleParams.clear();
    // Lookups made outside a walk search afresh, since the tree may have changed between them.
    // During the walk its structure and names must stay as they are.
    walking = true;
    NEDValidatorBase::validate(node);
    walking = false;
    scopes.clear();
    moduleParams.clear();
}

NEDBasicValidator::Scope NEDBasicValidator::scopeOf(NEDElement* node)
{
    // Climb to the first remembered ancestor (or the root), then remember the scope of every
    // element on the way down again; each element is climbed over once per walk.
    Scope scope;
    path.clear();
    for (NEDElement* e = node->getParent(); e; e = e->getParent()) {
        if (walking) {
            auto known = scopes.find(e);
            if (known != scopes.end()) {
                // A remembered scope already includes the element it is stored under, so the climb
                // can end here and that element stays off the path.
                scope = known->second;
                break;
            }
        }
        path.push_back(e);
    }
    // Goes from the outermost element inwards, so that a nearer element overwrites a farther one
    // of the same kind. For a call below compound-module, submodule and expression this sets
    // module, then submodule, then expression. Elements of other kinds pass on the scope they
    // inherit.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        switch ((*it)->getTagCode()) {
        case NED_COMPOUND_MODULE:
            scope.module = *it;
            break;
        case NED_FOR_LOOP:
            scope.loop = *it;
            break;
        case NED_EXPRESSION:
            scope.expression = *it;
            break;
        case NED_SUBMODULE:
            scope.submodule = *it;
            break;
        default:
            break;
        }
        if (walking)
            scopes[*it] = scope;
    }
    return scope;
}

bool NEDBasicValidator::isCompoundModuleParam(NEDElement* node, const char* name)
{
    NEDElement* module = scopeOf(node).module;
    NEDElement* params = module ? module->getFirstChildWithTag(NED_PARAMS) : nullptr;
    if (!params)
        return false;
    if (!walking)
        return params->getFirstChildWithAttribute(NED_PARAM, "name", name);
    auto known = moduleParams.find(module);
    // Filled on the first lookup in a module; later references there cost one hash lookup. The
    // views point at the texts returned by getAttribute, which have to outlive the walk.
    if (known == moduleParams.end()) {
        known = moduleParams.emplace(module, std::unordered_set<std::string_view>()).first;
        for (NEDElement* p = params->getFirstChildWithTag(NED_PARAM); p; p = p->getNextSiblingWithTag(NED_PARAM))
            known->second.insert(p->getAttribute("name"));
    }
    return known->second.count(name) != 0;
}

void NEDBasicValidator::checkUniqueNames(NEDElement* node, int childTag, const char* attr)
{
    // Counting earlier occurrences keeps large blocks linear; each later duplicate is still
    // reported once per earlier one.
    std::unordered_map<std::string_view, int> seen;
    for (NEDElement* child = node->getFirstChildWithTag(childTag); child;
         child = child->getNextSiblingWithTag(childTag)) {
        const char* name = child->getAttribute(attr);
        if (!name)
            name = "";
        // A new name starts at 0: the first 'x' gives no report, the second gives one and the
        // third two, three in all. Missing names were turned into empty ones above, so they count
        // as equal.
        int& earlier = seen[name];
        for (int k = 0; k < earlier; k++)
            NEDError(child, "name '%s' not unique", name);
        earlier++;
    }
}

// Checks both directions: first that each expression present belongs to the element, then that
// each attribute not marked optional is there. In parsed form an attribute is an expression child
// whose target holds its name; otherwise it is the attribute's own text. Deeper expressions are
// left to the elements that hold them.
void NEDBasicValidator::checkExpressionAttributes(NEDElement* node, std::initializer_list<ExprAttr> attrs)
{
    if (parsedExpressions) {
        for (NEDElement* expr = node->getFirstChildWithTag(NED_EXPRESSION); expr;
             expr = expr->getNextSiblingWithTag(NED_EXPRESSION)) {
            const char* target = expr->getAttribute("target");
            bool known = false;
            for (const ExprAttr& a : attrs)
                known = known || strcmp(target, a.name) == 0;
            if (!known)
                NEDError(expr, "'expression' element with invalid target attribute '%s'", target);
        }
    }
    else if (node->getFirstChildWithTag(NED_EXPRESSION)) {
        NEDError(node, "'expression' element found while using non-parsed expressions\n");
    }

    for (const ExprAttr& a : attrs) {
        if (a.optional)
            continue;
        if (parsedExpressions) {
            if (!node->getFirstChildWithAttribute(NED_EXPRESSION, "target", a.name))
                NEDError(node,
                         "expression-valued attribute '%s' not present in parsed form (missing 'expression' element)",
                         a.name);
        }
        else if (isEmpty(node->getAttribute(a.name))) {
            NEDError(node, "missing attribute '%s'", a.name);
        }
    }
}

void NEDBasicValidator::validateElement(ChannelNode* node)
{
    // Uniqueness is tested at the parent, which sees all the siblings; names under different
    // parents are never compared. The other lists below work the same way.
    checkUniqueNames(node, NED_CHANNEL_ATTR, "name");
}

void NEDBasicValidator::validateElement(ChannelAttrNode* node)
{
    checkExpressionAttributes(node, {{"value", false}});
}

void NEDBasicValidator::validateElement(ParamsNode* node)
{
    checkUniqueNames(node, NED_PARAM, "name");
}

void NEDBasicValidator::validateElement(GatesNode* node)
{
    checkUniqueNames(node, NED_GATE, "name");
}

void NEDBasicValidator::validateElement(MachinesNode* node)
{
    checkUniqueNames(node, NED_MACHINE, "name");
}

void NEDBasicValidator::validateElement(SubmodulesNode* node)
{
    checkUniqueNames(node, NED_SUBMODULE, "name");
}

void NEDBasicValidator::validateElement(SubmoduleNode* node)
{
    checkExpressionAttributes(node, {{"vector-size", true}});
    const char* likeParam = node->getLikeParam();
    // An empty like-param means none was given. Otherwise it has to name a parameter of the
    // enclosing compound module, not of the submodule itself.
    if (*likeParam && !isCompoundModuleParam(node, likeParam))
        NEDError(node, "compound module has no parameter named '%s'", likeParam);
}

void NEDBasicValidator::validateElement(SubstparamsNode* node)
{
    checkExpressionAttributes(node, {{"condition", true}});
    // Compared within this block only: a submodule can hold several substparams blocks, each with
    // its own condition, and these may set the same name.
    checkUniqueNames(node, NED_SUBSTPARAM, "name");
}

void NEDBasicValidator::validateElement(SubstparamNode* node)
{
    checkExpressionAttributes(node, {{"value", false}});
}

void NEDBasicValidator::validateElement(GatesizesNode* node)
{
    checkExpressionAttributes(node, {{"condition", true}});
    checkUniqueNames(node, NED_GATESIZE, "name");
}

void NEDBasicValidator::validateElement(GatesizeNode* node)
{
    checkExpressionAttributes(node, {{"vector-size", true}});
}

void NEDBasicValidator::validateElement(SubstmachinesNode* node)
{
    checkExpressionAttributes(node, {{"condition", true}});
}

void NEDBasicValidator::validateElement(ConnectionNode* node)
{
    checkExpressionAttributes(node, {{"condition", true},
                                     {"src-module-index", true},
                                     {"src-gate-index", true},
                                     {"dest-module-index", true},
                                     {"dest-gate-index", true}});
    // '++' and an explicit index are two ways to choose a gate, so one end cannot use both. The
    // index is looked for in its parsed form, an expression child.
    if (node->getSrcGatePlusplus() && node->getFirstChildWithAttribute(NED_EXPRESSION, "target", "src-gate-index"))
        NEDError(node, "wrong source gate: cannot have both gate index and '++' operator specified");
    if (node->getDestGatePlusplus() && node->getFirstChildWithAttribute(NED_EXPRESSION, "target", "dest-gate-index"))
        NEDError(node, "wrong destination gate: cannot have both gate index and '++' operator specified");
}

void NEDBasicValidator::validateElement(ConnAttrNode* node)
{
    checkExpressionAttributes(node, {{"value", false}});
}

void NEDBasicValidator::validateElement(ForLoopNode* node)
{
    checkUniqueNames(node, NED_LOOP_VAR, "param-name");
}

void NEDBasicValidator::validateElement(LoopVarNode* node)
{
    checkExpressionAttributes(node, {{"from-value", false}, {"to-value", false}});
}

void NEDBasicValidator::validateElement(OperatorNode* node)
{
    const char* name = node->getName();
    int n = node->getNumChildren();
    // The operator texts are lists separated by spaces and searched by substring, so a name like
    // '! ~' would be found in one. Names with spaces are therefore turned away first.
    if (strchr(name, ' ')) {
        NEDError(node, "invalid operator '%s' (contains space)", name);
        return;
    }
    // The first text that contains the name decides, and the children are the operands: '+' with
    // two passes, '!' with two is reported. '-' has its own text because it takes one or two.
    if (strstr(unaryOperators, name)) {
        if (n != 1)
            NEDError(node, "operator '%s' should have 1 operand, not %d", name, n);
    }
    else if (strstr(minusOperator, name)) {
        if (n != 1 && n != 2)
            NEDError(node, "operator '%s' should have 1 or 2 operands, not %d", name, n);
    }
    else if (strstr(binaryOperators, name)) {
        if (n != 2)
            NEDError(node, "operator '%s' should have 2 operands, not %d", name, n);
    }
    else if (strstr(ternaryOperator, name)) {
        if (n != 3)
            NEDError(node, "operator '%s' should have 3 operands, not %d", name, n);
    }
    else {
        NEDError(node, "invalid operator '%s'", name);
    }
}

void NEDBasicValidator::validateElement(FunctionNode* node)
{
    const char* name = node->getName();
    int n = node->getNumChildren();
    NEDElement* first = node->getFirstChild();

    if (!strcmp(name, "index")) {
        if (n > 0)
            NEDError(node, "operator 'index' does not take arguments");
        // The nearest submodule above the enclosing expression is the nearest one above the call.
        Scope scope = scopeOf(node);
        NEDElement* expr = scope.expression;
        NEDElement* submodule = scope.submodule;
        // A vector is recognised by its vector-size expression. A call outside every submodule, as
        // in a connection, fails here too.
        if (!submodule || !submodule->getFirstChildWithAttribute(NED_EXPRESSION, "target", "vector-size"))
            NEDError(node, "'index' may only occur in a submodule vector's definition");
        // An expression directly under the submodule is its vector-size, which cannot depend on
        // the position in the vector. Expressions further down, such as the value of a substparam,
        // may use 'index'.
        if (expr && submodule && expr->getParent() == submodule)
            NEDError(node, "'index' is not allowed here");
    }
    else if (!strcmp(name, "sizeof")) {
        // The return matters: with no arguments first is null, and the next test would dereference
        // it.
        if (n != 1) {
            NEDError(node, "operator 'sizeof' takes one argument");
            return;
        }
        if (first->getTagCode() != NED_IDENT)
            NEDError(node, "argument of operator 'sizeof' should be an identifier");
    }
    else if (!strcmp(name, "input")) {
        if (n > 2)
            NEDError(node, "operator 'input' takes 0, 1 or 2 arguments");
        if (n == 2 && !isStringConst(first->getNextSibling()))
            NEDError(node, "second argument to 'input()' must be a string literal (prompt text)");
        // The call has to be the whole expression: in input(5) + 1 its parent is an operator
        // element, which is reported.
        if (!node->getParent() || node->getParent()->getTagCode() != NED_EXPRESSION)
            NEDError(node, "'input()' occurs in wrong place");
    }
    else if (!strcmp(name, "xmldoc")) {
        if (n != 1 && n != 2) {
            NEDError(node, "'xmldoc()' takes 1 or 2 arguments");
            return;
        }
        if (!isStringConst(first) || (n == 2 && !isStringConst(first->getNextSibling())))
            NEDError(node, "'xmldoc()' arguments must be string literals");
    }
    else {
        auto row = functionArities().find(name);
        // Bit n of the mask stands for n arguments. 'uniform' has 12: for n = 2, 12 >> 2 = 3 is
        // odd and passes; for n = 1, 12 >> 1 = 6 is even and is reported. Testing n > 4 first
        // keeps the shift within the mask's width. A name absent from the table passes.
        if (row != functionArities().end() && (n > 4 || !((row->second >> n) & 1)))
            NEDError(node, "function '%s' cannot take %d operands", name, n);
    }
}

void NEDBasicValidator::validateElement(ParamRefNode* node)
{
    checkExpressionAttributes(node, {{"module-index", true}, {"param-index", true}});
    // A reference with a module name or the ancestor flag is not looked up among the parameters of
    // the enclosing compound module.
    if (*node->getModule() || node->getIsAncestor())
        return;
    // A reference outside every compound module (a bare name in a network's assignments) finds no
    // parameter to refer to and is reported like any other missing parameter.
    const char* name = node->getParamName();
    if (isCompoundModuleParam(node, name))
        return;
    if (scopeOf(node).loop)
        NEDError(node, "no compound module parameter or loop variable named '%s'", name);
    else
        NEDError(node, "compound module has no parameter named '%s'", name);
}

void NEDBasicValidator::validateElement(IdentNode* node)
{
    NEDElement* parent = node->getParent();
    // The identifier directly under sizeof is not treated as a loop variable. The tag test has to
    // come before the cast.
    if (parent && parent->getTagCode() == NED_FUNCTION &&
        !strcmp(static_cast<FunctionNode*>(parent)->getName(), "sizeof"))
        return;
    // Outside every for-loop there is no loop variable to name, which is reported the same way.
    const char* name = node->getName();
    // Just the nearest for-loop is searched, and its variables count whatever their order.
    NEDElement* loop = scopeOf(node).loop;
    if (!loop || !loop->getFirstChildWithAttribute(NED_LOOP_VAR, "param-name", name))
        NEDError(node, "no loop variable named '%s' in enclosing for loop", name);
}

void NEDBasicValidator::validateElement(ConstNode* node)
{
    const char* value = node->getValue();
    switch (node->getType()) {
    case NED_CONST_BOOL:
        if (strcmp(value, "true") != 0 && strcmp(value, "false") != 0)
            NEDError(node, "bool constant should be 'true' or 'false'");
        break;
    case NED_CONST_INT:
        if (!isWholeLong(value))
            NEDError(node, "invalid integer constant '%s'", value);
        break;
    case NED_CONST_REAL:
        if (!isWholeDouble(value))
            NEDError(node, "invalid real constant '%s'", value);
        break;
    // A time constant is held as a plain number: 0.005 passes, while 5ms fails because the parse
    // stops at the m.
    case NED_CONST_TIME:
        if (!isWholeDouble(value))
            NEDError(node, "invalid value for time constant '%s' (expected as real number)", value);
        break;
    default:
        break;
    }
}

void NEDBasicValidator::validateElement(FieldNode* node)
{
    // The way up is field, fields, then the definition, so the grandparent tells whether the field
    // belongs to a struct.
    const NEDElement* definition = node->getParent() ? node->getParent()->getParent() : nullptr;
    bool inStruct = definition && definition->getTagCode() == NED_STRUCT;
    if (node->getIsAbstract() && inStruct)
        NEDError(node, "a struct cannot have abstract fields");
    if (node->getIsAbstract() && *node->getDefaultValue())
        NEDError(node, "an abstract field cannot be assigned a default value");
    // A vector with an empty size is a dynamic array, which is refused in a struct but not in a
    // class or message.
    if (node->getIsVector() && !*node->getVectorSize() && inStruct)
        NEDError(node, "a struct cannot have dynamic array fields");
    // Without a type the field is no new one but sets a field of the base class, so it needs a
    // default value and may not be abstract, an array or an enum. An abstract field with neither
    // type nor default gets two reports, the first and the last below.
    if (*node->getDataType())
        return;
    if (node->getIsAbstract())
        NEDError(node, "an abstract field needs a type");
    if (node->getIsVector())
        NEDError(node, "cannot set array field of the base class");
    if (*node->getEnumName())
        NEDError(node, "cannot specify enum for base class field");
    if (!*node->getDefaultValue())
        NEDError(node, "missing field type");
}
