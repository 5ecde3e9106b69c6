// cNEDNetworkBuilder: turns the NED elements kept by the dynamic types into live modules,
// parameters, gates and connections, and computes the expressions met on the way (as constants,
// or as reverse-Polish expressions that parameters keep and re-compute on every read). A builder
// is a local object of one type operation: a network, the inside of one compound module (whose
// submodules later start builders of their own), or one channel. It owns nothing of the tree it
// builds; it keeps the loop-variable stack, the table of the submodules it created, the state of
// "++" gate vectors it grew and a scratch area for expressions.
#ifndef ZRX_NETBUILDER_CNEDNETWORKBUILDER_H
#define ZRX_NETBUILDER_CNEDNETWORKBUILDER_H

#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/cpar.h"
#include "nedelements.h"

class cBasicChannel;
class cChannel;
class cGate;
class cModule;
class cModuleType;

class cNEDNetworkBuilder {
public:
    enum { MAX_LOOP_NESTING = 32 };

private:
    struct LoopVar {
        const char* name; // points into the NED element
        int value;
    };
    LoopVar loopVars[MAX_LOOP_NESTING];
    int loopDepth = 0;

    // Submodules created by this build, by name, in index order.
    std::unordered_map<std::string, std::vector<cModule*>> submodMap;

    // "++" on a gate vector: elements below 'used' are known to be connected, so a search for a
    // free one starts there. A submodule's vector grows geometrically while connections are made
    // ('size' is the size it has to the model) and is cut back to 'size' once they are made.
    struct PlusPlusState {
        int used = 0;
        int size = 0;
    };
    struct GateKey {
        cModule* module;
        std::string gate;
        bool operator==(const GateKey& o) const { return module == o.module && gate == o.gate; }
    };
    struct GateKeyHash {
        size_t operator()(const GateKey& k) const;
    };
    std::unordered_map<GateKey, PlusPlusState, GateKeyHash> insideGates;
    std::unordered_map<GateKey, PlusPlusState, GateKeyHash> outsideGates;

    // Where stored expressions are laid out; it grows with the expression.
    std::vector<cPar::ExprElem> scratch;

    void addSubmodule(cModule* module, SubmoduleNode* submod);
    void configureSubmodule(cModule* submodule, SubmoduleNode* submod);
    cModuleType* findSubmoduleType(const char* typeName, cModule* module, const char* submodName);
    void assignSubmoduleParams(cModule* submodule, NEDElement* submod);
    void readInputParams(cModule* submodule);
    void setGateSizes(cModule* submodule, SubmoduleNode* submod);
    void buildConnections(cModule* module, ConnectionsNode* conns);
    void addConnection(cModule* module, ConnectionNode* conn);
    cGate* resolveGate(cModule* module, const char* modname, ExpressionNode* modindex, const char* gatename,
                       ExpressionNode* gateindex, bool plusplus);
    cGate* nextFreeInsideGate(cModule* module, const char* gatename);
    cGate* nextFreeOutsideGate(cModule* submodule, const char* gatename);
    // Cuts the vectors grown by "++" back to the size the model gave them.
    void trimGrownGates();
    cChannel* createChannel(ConnectionNode* conn, cModule* module);
    void doForLoop(cModule* module, ForLoopNode* forloop);
    void doLoopVar(cModule* module, LoopVarNode* loopvar);

    double evaluateOperator(OperatorNode* node, cModule* module, cModule* submodule);
    double evaluateFunction(FunctionNode* node, cModule* module, cModule* submodule);
    double evaluateConst(ConstNode* node);
    double sizeofValue(FunctionNode* node, cModule* module);
    // The first child of the expression element evaluated as a constant.
    double evaluateExpr(ExpressionNode* expr, cModule* module, cModule* submodule);
    void compileNode(NEDElement* node, cModule* module, cModule* submodule);

public:
    cNEDNetworkBuilder();
    ~cNEDNetworkBuilder();
    cNEDNetworkBuilder(const cNEDNetworkBuilder&) = delete;
    cNEDNetworkBuilder& operator=(const cNEDNetworkBuilder&) = delete;

    void setupNetwork(NetworkNode* network);
    void buildInside(cModule* module, CompoundModuleNode* modulenode);
    cBasicChannel* createChannelOfType(const char* name, ChannelNode* channelnode);

    // A submodule created by this build: index -1 wants a module outside any vector, an index
    // 0 or above that member of the vector (a scalar submodule is member 0). Null when none.
    cModule* findSubmodule(const char* name, int index);
    // The first expression child of node whose target is the given attribute, or null.
    static ExpressionNode* findExpression(NEDElement* node, const char* target);

    // Expressions. module is the compound module whose definition holds the expression and
    // submodule the module being configured; either may be null.
    double evaluate(NEDElement* node, cModule* module, cModule* submodule);
    bool needsExpressionClass(ExpressionNode* expr);
    // The reverse-Polish elements of a stored expression. Names resolve against the submodule's
    // parent, or against module when there is no submodule (connection attributes).
    std::vector<cPar::ExprElem> compile(NEDElement* node, cModule* module, cModule* submodule);
    cPar& resolveParamRef(ParamRefNode* ref, cModule* module, cModule* submodule);
    void assignParamValue(cPar& par, ExpressionNode* expr, cModule* module, cModule* submodule);
};

// A double that an expression gives where an integer is needed (a size, an index, a loop
// bound), truncated toward zero; raises when the value is not a number or out of range.
int zrx_exprToInt(double d);

#endif
