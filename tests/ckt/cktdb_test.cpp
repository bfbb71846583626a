// Circuit database: nodes and equations, internal nodes, models, instances,
// lookups and the routing of parameter sets and queries.
#include <gtest/gtest.h>

#include "testfe.h"

using namespace testfe;

namespace {

// GoogleTest builds a new fixture for each test, so no node, model or instance carries over. The
// member c is constructed before SetUp runs, so install() is called when the TestCircuit already
// exists.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override { install(); }
    TestCircuit c;
};

TEST_F(DbTest, NodesAreNumberedInOrderAfterGround)
{
    // Ground takes number 0 as the circuit is made, before it has a name, so the first named node
    // gets 1.
    CKTnode *n1 = c.node("1");
    EXPECT_EQ(n1->number, 1);
    EXPECT_EQ(c.ckt->CKTnodes->number, 0);
    EXPECT_EQ(c.ckt->CKTnodes->name, nullptr);
    // The counter holds the next number to give, not the highest one given: ground is 0 and n1 is
    // 1, so it stands at 2.
    EXPECT_EQ(c.ckt->CKTmaxEqNum, 2);
    // Ground named afterwards is the unnamed ground node.
    CKTnode *g = c.node("0");
    EXPECT_EQ(g, c.ckt->CKTnodes);
    EXPECT_STREQ(g->name, "0");
    CKTnode *again = nullptr;
    // A second name for ground is refused, but the node that already exists is still handed back
    // through the pointer.
    EXPECT_EQ(c.sim->groundNode(c.ckt, &again, uid("gnd")), ERR_EXISTS);
    EXPECT_EQ(again, g);
    // Naming ground adds nothing to the node list, so its last entry is still n1.
    EXPECT_EQ(c.ckt->CKTlastNode, n1);
}

TEST_F(DbTest, LookupsByNameAndNumber)
{
    c.node("a");
    CKTnode *b = c.node("b");
    CKTnode *found = nullptr;
    EXPECT_EQ(CKTfndNode(c.ckt, &found, uid("b")), 0);
    EXPECT_EQ(found, b);
    EXPECT_EQ(CKTfndNode(c.ckt, &found, uid("zz")), ERR_NOT_FOUND);
    EXPECT_STREQ(CKTnodName(c.ckt, 2), "b");
    // An unknown number gives a placeholder text from the name lookup but a null pointer from the
    // node lookup, so only the second result must be checked before use.
    EXPECT_STREQ(CKTnodName(c.ckt, 99), "UNKNOWN NODE");
    EXPECT_EQ(CKTnum2nod(c.ckt, 99), nullptr);
    // Ground is left out of the list: with a as 1 and b as 2 the count is 2, and names[0] belongs
    // to node 1. The array is the caller's to free.
    int count;
    IFuid *names;
    ASSERT_EQ(CKTnames(c.ckt, &count, &names), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(names[0], "a");
    EXPECT_STREQ(names[1], "b");
    txfree(names);
}

TEST_F(DbTest, InternalNodesAndBranchEquations)
{
    c.node("1");
    CKTnode *v = nullptr, *i = nullptr;
    // The name is the owner's and the suffix joined by '#'. Voltage and current equations draw on
    // one counter, so after node 1 the internal voltage gets 2 and the branch current 3.
    ASSERT_EQ(CKTmkVolt(c.ckt, &v, uid("d1"), "internal"), 0);
    EXPECT_STREQ(v->name, "d1#internal");
    EXPECT_EQ(v->type, NODE_VOLTAGE);
    EXPECT_EQ(v->number, 2);
    ASSERT_EQ(CKTmkCur(c.ckt, &i, uid("v1"), "branch"), 0);
    EXPECT_EQ(i->type, NODE_CURRENT);
    EXPECT_EQ(i->number, 3);
    // The same name again is the same equation, not a second one.
    CKTnode *again = nullptr;
    // Unlike a repeated model or instance, a repeated equation answers 0 and not ERR_EXISTS. The
    // counter stays at 4, for the numbers 0 to 3 in use.
    ASSERT_EQ(CKTmkCur(c.ckt, &again, uid("v1"), "branch"), 0);
    EXPECT_EQ(again, i);
    EXPECT_EQ(c.ckt->CKTmaxEqNum, 4);
}

TEST_F(DbTest, NodeParametersAndTheirErrors)
{
    CKTnode *n = c.node("1");
    IFvalue v = real(2.5), out{};
    // Parameter 1 sets the nsGiven flag and parameter 2 the icGiven flag, both in the node's init
    // record. That record must be there before the flags are read, hence the ASSERT.
    EXPECT_EQ(CKTsetNodPm(c.ckt, n, 1, &v, nullptr), 0);
    ASSERT_NE(n->init, nullptr);
    EXPECT_TRUE(n->init->nsGiven);
    EXPECT_EQ(CKTaskNodQst(c.ckt, n, 1, &out, nullptr), 0);
    EXPECT_EQ(out.rValue, 2.5);
    EXPECT_EQ(CKTsetNodPm(c.ckt, n, 2, &v, nullptr), 0);
    EXPECT_TRUE(n->init->icGiven);
    EXPECT_EQ(CKTsetNodPm(c.ckt, n, 4, &v, nullptr), ERR_BAD_PARAMETER);
    // A null node is answered with an error code, not dereferenced.
    EXPECT_EQ(CKTsetNodPm(c.ckt, nullptr, 1, &v, nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(CKTaskNodQst(c.ckt, n, 0, &out, nullptr), ERR_BAD_PARAMETER);
}

TEST_F(DbTest, BindingChecksTerminalRange)
{
    GENinstance *r = c.add("Resistor", "r1", {"1", "2"});
    EXPECT_EQ(r->GENnode1, 1);
    EXPECT_EQ(r->GENnode2, 2);
    // Terminals count from 1, so 0 is refused as well as 3, the first number past the resistor's
    // two.
    for (int term : {0, 3, 5, 6})
        EXPECT_EQ(CKTbindNode(c.ckt, r, term, c.node("1")), ERR_NO_TERMINAL) << term;
    CKTnode *n = nullptr;
    IFuid nm = nullptr;
    EXPECT_EQ(CKTinst2Node(c.ckt, r, 2, &n, &nm), 0);
    EXPECT_STREQ(nm, "2");
    EXPECT_EQ(CKTinst2Node(c.ckt, r, 3, &n, &nm), ERR_NO_TERMINAL);
    // Binding again replaces the node.
    EXPECT_EQ(CKTbindNode(c.ckt, r, 2, c.node("3")), 0);
    // The 3 also relies on c.node("1") in the loop above finding the existing node; had it made
    // new ones, node "3" would have a higher number.
    EXPECT_EQ(r->GENnode2, 3);
}

TEST_F(DbTest, ModelsAndInstancesAreUniquePerNameAndNewestFirst)
{
    int res = CKTtypelook("Resistor");
    GENmodel *m = nullptr, *m2 = nullptr;
    ASSERT_EQ(CKTmodCrt(c.ckt, res, &m, uid("m")), 0);
    EXPECT_EQ(CKTmodCrt(c.ckt, res, &m2, uid("m")), ERR_EXISTS);
    EXPECT_EQ(m2, m);
    GENmodel *other = nullptr;
    int isrc = CKTtypelook("Isource");
    // Model names are unique only within a device type, so a current source may share the name m
    // with a resistor.
    ASSERT_EQ(CKTmodCrt(c.ckt, isrc, &other, uid("m")), 0);
    EXPECT_NE(other, m);

    GENinstance *a = nullptr, *b = nullptr, *dup = nullptr;
    ASSERT_EQ(CKTcrtElt(c.ckt, m, &a, uid("ra")), 0);
    ASSERT_EQ(CKTcrtElt(c.ckt, m, &b, uid("rb")), 0);
    EXPECT_EQ(CKTcrtElt(c.ckt, m, &dup, uid("ra")), ERR_EXISTS);
    EXPECT_EQ(dup, a);
    // New instances go to the head of the list: rb, made last, comes first and points on to ra.
    EXPECT_EQ(m->GENinstances, b);
    EXPECT_EQ(b->GENnextInstance, a);
    EXPECT_EQ(CKTcrtElt(c.ckt, nullptr, &dup, uid("rc")), ERR_NO_MODEL);
}

TEST_F(DbTest, InstanceIndexAnswersAsTheListsDo)
{
    // Three models with the same 300 names each (the table grows several
    // times), then the middle model deleted: every instance left is found
    // under its own model, whatever probe runs the deleted ones shared.
    int res = CKTtypelook("Resistor");
    GENmodel *models[3] = {};
    const char *modelNames[3] = {"ma", "mb", "mc"};
    for (int k = 0; k < 3; k++)
        ASSERT_EQ(CKTmodCrt(c.ckt, res, &models[k], uid(modelNames[k])), 0);
    // The models are filled in turn, so the three instances of one name enter the index one after
    // another, and those of mb lie between the others when it is deleted.
    for (int i = 0; i < 300; i++)
        for (GENmodel *m : models) {
            GENinstance *inst = nullptr;
            IFuid name = uid(std::string("r").append(std::to_string(i)));
            ASSERT_EQ(CKTcrtElt(c.ckt, m, &inst, name), 0);
        }
    // The reference answer, a plain scan of the model's own list. It compares names by pointer,
    // which works because uid gives the same pointer for the same text.
    auto walk = [](GENmodel *m, IFuid name) {
        for (GENinstance *inst = m->GENinstances; inst; inst = inst->GENnextInstance)
            if (inst->GENname == name) return inst;
        return static_cast<GENinstance *>(nullptr);
    };
    ASSERT_EQ(CKTdltMod(c.ckt, models[1]), 0);
    for (int i = 0; i < 300; i++) {
        IFuid name = uid(std::string("r").append(std::to_string(i)));
        for (int k : {0, 2}) {
            GENinstance *found = nullptr;
            ASSERT_EQ(CKTfndDev(c.ckt, nullptr, &found, name, models[k], nullptr), 0) << i;
            EXPECT_EQ(found, walk(models[k], name)) << i;
            GENinstance *dup = nullptr;
            EXPECT_EQ(CKTcrtElt(c.ckt, models[k], &dup, name), ERR_EXISTS) << i;
            EXPECT_EQ(dup, found) << i;
        }
    }
    // A model made again under the deleted name starts with no instances.
    GENmodel *again = nullptr;
    ASSERT_EQ(CKTmodCrt(c.ckt, res, &again, uid("mb")), 0);
    GENinstance *fresh = nullptr;
    // The deleted mb also had an r7, so a leftover index entry could show up here as ERR_EXISTS.
    EXPECT_EQ(CKTcrtElt(c.ckt, again, &fresh, uid("r7")), 0);
}

TEST_F(DbTest, FindModelAndDevice)
{
    c.add("Resistor", "r1", {"1", "0"}, {}, "rm");
    int res = CKTtypelook("Resistor");
    // A type of -1 searches all types and is overwritten with the type found: {-1, "rm"} ends as
    // Resistor's index. When the search fails, the type stays as it was passed.
    struct {
        int type;
        const char *name;
        int code;
        int typeAfter;
    } modelCases[] = {
        {res, "rm", 0, res},
        {-1, "rm", 0, res},
        {-1, "nope", ERR_NO_MODEL, -1},
        {res, "nope", ERR_NO_MODEL, res},
        {23, "rm", ERR_BAD_PARAMETER, 23},
    };
    for (auto k : modelCases) {
        int type = k.type;
        GENmodel *m = nullptr;
        EXPECT_EQ(CKTfndMod(c.ckt, &type, &m, uid(k.name)), k.code) << k.name << k.type;
        EXPECT_EQ(type, k.typeAfter) << k.name << k.type;
    }
    // A given type without a model is not enough to find a device and answers ERR_NO_MODEL. With
    // -1 and the model rm, the model is found first, so the type becomes Resistor's even though
    // the device zz is then missing.
    struct {
        int type;
        const char *name;
        const char *model;
        int code;
        int typeAfter;
    } devCases[] = {
        {-1, "r1", nullptr, 0, res},
        {-1, "zz", nullptr, ERR_NO_DEVICE, -1},
        {res, "zz", nullptr, ERR_NO_MODEL, res},
        {res, "zz", "rm", ERR_NO_DEVICE, res},
        {-1, "zz", "rm", ERR_NO_DEVICE, res},
        {30, "r1", nullptr, ERR_BAD_PARAMETER, 30},
    };
    for (auto k : devCases) {
        int type = k.type;
        GENinstance *inst = nullptr;
        EXPECT_EQ(
            CKTfndDev(c.ckt, &type, &inst, uid(k.name), nullptr, k.model ? uid(k.model) : nullptr),
            k.code)
            << k.name << k.type;
        EXPECT_EQ(type, k.typeAfter) << k.name << k.type;
    }
}

TEST_F(DbTest, TypeLookupIsCaseExact)
{
    // Other tests here write 17 as a plain number for Resistor, so a change of this index must be
    // carried into them too.
    EXPECT_EQ(CKTtypelook("Resistor"), 17);
    EXPECT_EQ(CKTtypelook("resistor"), -1);
    EXPECT_EQ(CKTtypelook("Isource"), 10);
}

TEST_F(DbTest, ParametersRouteThroughTheSlotsOrAnswerBadParameter)
{
    GENinstance *r = c.add("Resistor", "r1", {"1", "0"}, {{"resistance", real(50)}});
    IFvalue v{};
    EXPECT_EQ(CKTask(c.ckt, r, 1, &v, nullptr), 0);
    EXPECT_EQ(v.rValue, 50);
    EXPECT_EQ(CKTparam(c.ckt, r, 99, &v, nullptr), ERR_BAD_PARAMETER);
    IFvalue x = real(1);
    EXPECT_EQ(CKTpName("nokey", &x, c.ckt, 17, uid("r1"), &r), ERR_BAD_PARAMETER);
    // The test current source has no model parameters and no model query.
    GENinstance *i = c.add("Isource", "i1", {"1", "0"});
    GENmodel *im = i->GENmodPtr;
    EXPECT_EQ(CKTmodParam(c.ckt, im, 101, &x, nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(CKTmodAsk(c.ckt, im, 101, &x, nullptr), ERR_BAD_PARAMETER);
    // Single instances cannot be deleted; CKTdltMod removes a whole model instead.
    EXPECT_EQ(CKTdltInst(c.ckt, r), ERR_UNSUPPORTED);
    EXPECT_EQ(CKTfndTask(c.ckt, nullptr, nullptr), ERR_UNSUPPORTED);
}

TEST_F(DbTest, DeletingAModelUnlinksIt)
{
    c.add("Resistor", "r1", {"1", "0"}, {}, "ma");
    c.add("Resistor", "r2", {"1", "0"}, {}, "mb");
    int type = 17;
    GENmodel *ma = nullptr;
    ASSERT_EQ(CKTfndMod(c.ckt, &type, &ma, uid("ma")), 0);
    // The model still owns r1, and its deletion succeeds all the same.
    EXPECT_EQ(CKTdltMod(c.ckt, ma), 0);
    GENmodel *again = nullptr;
    EXPECT_EQ(CKTfndMod(c.ckt, &type, &again, uid("ma")), ERR_NO_MODEL);
    // The type's list is not emptied with it, since mb is still there.
    EXPECT_NE(c.ckt->CKThead[17], nullptr);
}

} // namespace
