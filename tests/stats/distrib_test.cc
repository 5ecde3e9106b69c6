/*
 * Checks the random variate functions in two ways: scripted uniform numbers pin down formulas and
 * draw counts, while seeded real generators show distribution tails, limits and the choice of
 * generator. A test installs its generators in an application through TestAppGuard, calls a
 * function, then compares the value, the error text or the number of draws. The GeneratorSelection
 * fixture holds three generators whose separate counts reveal which one a call used, with or
 * without a module in context. Tests that look up functions or classes by name run
 * ExecuteOnStartup::executeAll before the lookup.
 */
#include "stats/distrib.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "kernel/ctypes.h"
#include "kernelfixtures.h"
#include "rngtesthelpers.h"
#include "stats/clcg32.h"
#include "stats/cmersennetwister.h"
#include "testapp.h"
#include "testconfig.h"

namespace {

const double LN2 = std::log(2.0);
const double PI = 3.141592653589793;
const double X = std::sqrt(2 * LN2); // the normal value of the uniform pair (0.5, 0.0)

// Marsaglia-Tsang's accepted value d*v for shape alpha and standard normal x.
double marsaglia(double alpha, double x)
{
    // For alpha=2 and x=X, d is 5/3, sqrt(9d) about 3.873 and v about 2.217, so the result is
    // about 3.70.
    double d = alpha - 1.0 / 3;
    return d * std::pow(1 + x / std::sqrt(9 * d), 3);
}

// Returns a new generator that this function's callers hand to setRNGs. The configuration dies on
// return, so the seed has to be taken during initialize.
cRNG* seededMT(long seed)
{
    TestConfig config;
    config.set("General", "seed-0-mt", seed);
    cMersenneTwister* rng = new cMersenneTwister;
    rng->initialize(0, 0, 1, 0, 1, &config);
    return rng;
}

// One scripted call. The numbers in u are handed out front to back, and the return type double
// lets integer and real functions share the table.
struct Row {
    const char* what;
    std::deque<double> u;
    std::function<double()> call;
    double expected;
};

// Each function drawn from a scripted generator: the value proves the formula and the order in
// which the uniform numbers are used; the script must be used up exactly.
TEST(Distributions, ValuesAndDrawOrder)
{
    // Scripts are chosen so that a wrong order or a wrong branch changes the value or the count.
    // In the squeeze row the log test accepts ln u below about -0.0086: 0.995 (ln -0.0050) is
    // rejected and a new normal pair drawn, then 0.95 (ln -0.051) passes. In the v <= 0 row,
    // 1e-300 and 0.5 give a normal value near -37, and the restart takes no acceptance number. For
    // shape 0.5, the first u gives the factor 0.25^(1/0.5) = 0.0625 on a shape 1.5 variate.
    const Row rows[] = {
        {"uniform", {0.25}, [] { return uniform(2, 6); }, 3},
        {"exponential", {0.25}, [] { return exponential(2); }, 4 * LN2},
        {"normal: u1 radius, u2 angle", {0.5, 0.125}, [] { return normal(1, 2); }, 1 + 2 * X * std::cos(PI / 4)},
        {"truncnormal redraws negatives", {0.5, 0.5, 0.5, 0.0}, [] { return truncnormal(0, 1); }, X},
        {"gamma_d shape 1 is exponential", {0.25}, [] { return gamma_d(1, 3); }, 6 * LN2},
        {"gamma_d", {0.5, 0.0, 0.5}, [] { return gamma_d(2, 1.5); }, 1.5 * marsaglia(2, X)},
        {"gamma_d restarts when v <= 0", {1e-300, 0.5, 0.5, 0.0, 0.5}, [] { return gamma_d(2, 1); }, marsaglia(2, X)},
        {"gamma_d squeeze fails, log test decides",
         {0.5, 0.0, 0.995, 0.5, 0.0, 0.95},
         [] { return gamma_d(2, 1); },
         marsaglia(2, X)},
        {"gamma_d shape below 1 draws its u first",
         {0.25, 0.5, 0.0, 0.5},
         [] { return gamma_d(0.5, 2); },
         2 * 0.0625 * marsaglia(1.5, X)},
        {"beta",
         {0.5, 0.0, 0.5, 0.5, 0.5, 0.5},
         [] { return beta(2, 2); },
         marsaglia(2, X) / (marsaglia(2, X) + marsaglia(2, -X))},
        {"erlang_k multiplies 1-u", {0.75, 0.5, 0.5}, [] { return erlang_k(3, 6); }, -2 * std::log(0.0625)},
        {"chi_square even is erlang_k", {0.75, 0.5}, [] { return chi_square(4); }, -2 * std::log(0.125)},
        {"chi_square odd is gamma_d", {0.5, 0.0, 0.5}, [] { return chi_square(3); }, 2 * marsaglia(1.5, X)},
        {"student_t", {0.5, 0.0, 0.75}, [] { return student_t(2); }, X / std::sqrt(2 * LN2)},
        {"cauchy", {0.125}, [] { return cauchy(1, 2); }, 1 + 2 * std::tan(PI / 8)},
        {"triang left part", {0.0625}, [] { return triang(0, 1, 4); }, 0.5},
        {"triang right part", {0.5}, [] { return triang(0, 1, 4); }, 4 * (1 - std::sqrt(0.375))},
        {"triang mode at the left end", {0.36}, [] { return triang(0, 0, 1); }, 0.2},
        {"lognormal", {0.5, 0.0}, [] { return lognormal(0, 1); }, std::exp(X)},
        {"weibull", {0.5}, [] { return weibull(2, 0.5); }, 2 * LN2 * LN2},
        {"pareto_shifted", {0.75}, [] { return pareto_shifted(2, 3, 1); }, 5},
        {"intuniform", {0.5}, [] { return intuniform(-2, 5); }, 2},
        {"intuniform single value", {0.9}, [] { return intuniform(3, 3); }, 3},
        {"bernoulli hit", {0.25}, [] { return bernoulli(0.5); }, 1},
        {"bernoulli miss on equality", {0.5}, [] { return bernoulli(0.5); }, 0},
        {"binomial", {0.25, 0.75, 0.1}, [] { return binomial(3, 0.5); }, 2},
        {"binomial n <= 0", {}, [] { return binomial(-4, 0.5); }, 0},
        {"geometric", {0.25}, [] { return geometric(0.5); }, 2},
        {"negbinomial", {0.25, 0.5}, [] { return negbinomial(2, 0.5); }, 3},
        {"negbinomial n <= 0", {}, [] { return negbinomial(0, 0.5); }, 0},
        {"poisson by multiplication", {0.5, 0.5, 0.5}, [] { return poisson(2); }, 2},
        {"poisson(30) multiplies", {0.0}, [] { return poisson(30); }, 0},
        {"poisson(0)", {}, [] { return poisson(0); }, -1},
        {"poisson(30.5) rejects, then accepts", {0.5, 0.9, 0.5, 0.01}, [] { return poisson(30.5); }, 31},
        {"poisson(30.5) restarts below -0.5", {1e-10, 0.5, 0.01}, [] { return poisson(30.5); }, 31},
    };
    // A fresh application and generator for each row keep leftover numbers and draw counts from
    // reaching the next one.
    for (const Row& row : rows) {
        TestAppGuard guard;
        ScriptedRNG* rng = new ScriptedRNG(row.u);
        guard.app->setRNGs({rng});
        size_t draws = row.u.size();
        double value = row.call();
        // The tolerance is relative, so an expected 0 must be met exactly.
        EXPECT_NEAR(value, row.expected, 1e-12 * std::fabs(row.expected)) << row.what;
        // Catches numbers left over in the script; drawing too many already raises an error inside
        // the generator.
        EXPECT_EQ(rng->numbersDrawn(), draws) << row.what;
    }
}

TEST(Distributions, IntuniformAsksTheGeneratorForTheRangeSize)
{
    TestAppGuard guard;
    // The second number tests the top end: (1 - 1e-12) * 2^32 rounds down to 2^32 - 1, which added
    // to INT_MIN gives INT_MAX.
    ScriptedRNG* rng = new ScriptedRNG({0.0, 1 - 1e-12});
    guard.app->setRNGs({rng});
    EXPECT_EQ(intuniform(-2, 5), -2);
    EXPECT_EQ(intuniform(INT_MIN, INT_MAX), INT_MAX); // the full range, without overflow
    // The sizes are 5 - (-2) + 1 = 8 and 2^32. The latter does not fit a 32-bit unsigned long, so
    // this test relies on a 64-bit one.
    EXPECT_EQ(rng->intRandBounds, (std::vector<unsigned long>{8, 4294967296UL}));

    // Real generators: a single value takes one number; the full int range exceeds cLCG32's.
    cLCG32* lcg = new cLCG32;
    // The self test leaves the draw count at 10000, which is why one more number makes 10001
    // below.
    lcg->selfTest();
    guard.app->setRNGs({lcg, seededMT(3)});
    EXPECT_EQ(intuniform(3, 3), 3);
    EXPECT_EQ(lcg->numbersDrawn(), 10001UL);
    EXPECT_EQ(errorOf([] { intuniform(INT_MIN, INT_MAX); }),
              "cLCG32: intRand(4294967296): argument out of range 1..2^31-2");
    for (int i = 0; i < 100; i++) {
        // The last argument picks generator 1, the Mersenne Twister, instead of the cLCG32 at
        // index 0.
        int v = intuniform(-3, 3, 1);
        ASSERT_TRUE(v >= -3 && v <= 3) << v;
    }
}

TEST(Distributions, ParameterErrors)
{
    struct Case {
        std::function<void()> call;
        const char* error;
    } cases[] = {
        {[] { gamma_d(0, 1); }, "gamma(): alpha and theta params must be positive (alpha=0, theta=1)"},
        {[] { gamma_d(2, -0.5); }, "gamma(): alpha and theta params must be positive (alpha=2, theta=-0.5)"},
        {[] { beta(1, 0); }, "beta(): alpha1 and alpha2 parameters must be positive (alpha1=1, alpha2=0)"},
        {[] { cauchy(1, 0); }, "cauchy(): parameters must be b>0 (a=1, b=0)"},
        {[] { triang(1, 1, 1); }, "triang(): parameters must be a<=b<=c, a<c (a=1, b=1, c=1)"},
        {[] { triang(2, 1, 3); }, "triang(): parameters must be a<=b<=c, a<c (a=2, b=1, c=3)"},
        {[] { triang(0, 2, 1); }, "triang(): parameters must be a<=b<=c, a<c (a=0, b=2, c=1)"},
        {[] { weibull(0, 1); }, "weibull(): a,b parameters must be positive (a=0, b=1)"},
        {[] { weibull(1, -1); }, "weibull(): a,b parameters must be positive (a=1, b=-1)"},
        {[] { pareto_shifted(0, 1, 2); }, "pareto_shifted(): parameter a cannot be zero)"},
        {[] { intuniform(5, 3); }, "intuniform(): parameters must be a<=b (a=5, b=3)"},
        // These would loop forever: the count cannot be represented.
        {[] { poisson(NAN); }, "poisson(): lambda must be a number not above 2147483647 (lambda=nan)"},
        {[] { poisson(INFINITY); }, "poisson(): lambda must be a number not above 2147483647 (lambda=inf)"},
        {[] { poisson(3e9); }, "poisson(): lambda must be a number not above 2147483647 (lambda=3e+09)"},
    };
    for (const Case& c : cases) {
        TestAppGuard guard;
        // The script is not empty on purpose: a check placed after the first draw would show up in
        // the count instead of as an exhausted script.
        ScriptedRNG* rng = new ScriptedRNG({0.5, 0.0, 0.5});
        guard.app->setRNGs({rng});
        EXPECT_EQ(errorOf(c.call), c.error);
        EXPECT_EQ(rng->numbersDrawn(), 0UL) << c.error; // checked before drawing
    }
}

TEST(Distributions, NotANumberPassesTheChecks)
{
    // Ordered comparisons with NaN are false, so a check that rejects b<=0 lets it by and the
    // result becomes NaN. The three calls share one script, so their order matters: cauchy takes
    // the 0.25 and gamma_d starts at the 0.5 after it.
    TestAppGuard guard;
    guard.app->setRNGs({new ScriptedRNG({0.25, 0.5, 0.0, 0.5, 0.5})});
    EXPECT_TRUE(std::isnan(cauchy(0, NAN)));
    EXPECT_TRUE(std::isnan(gamma_d(NAN, 1)));
    EXPECT_TRUE(std::isnan(triang(NAN, 0, 1)));
}

// Results that do not fit an int saturate; NaN gives INT_MIN.
TEST(Distributions, IntegerResultsAreDefinedForEveryDouble)
{
    // The geometric rows follow floor(ln u / ln(1-p)) with u=0.25. For p=0 the divisor is 0 and
    // the quotient -inf; for p=1e-15 it is about 1.4e15; for p=2 the logarithm of -1 is NaN; for
    // p=1 the divisor is -inf and the result 0. The negbinomial rows add several such terms, where
    // plain int addition would overflow.
    struct Case {
        const char* what;
        std::deque<double> u;
        std::function<int()> call;
        int expected;
    } cases[] = {
        {"geometric(0): -inf", {0.25}, [] { return geometric(0); }, INT_MIN},
        {"geometric(1e-15): beyond INT_MAX", {0.25}, [] { return geometric(1e-15); }, INT_MAX},
        {"geometric(2): NaN", {0.25}, [] { return geometric(2); }, INT_MIN},
        {"geometric(NaN)", {0.25}, [] { return geometric(NAN); }, INT_MIN},
        {"geometric(1)", {0.25}, [] { return geometric(1); }, 0},
        {"negbinomial sum saturates", {0.25, 0.25, 0.25}, [] { return negbinomial(3, 1e-15); }, INT_MAX},
        {"negbinomial negative sum saturates", {0.25, 0.25}, [] { return negbinomial(2, 0); }, INT_MIN},
        {"poisson(-inf)", {}, [] { return poisson(-INFINITY); }, -1},
    };
    for (const Case& c : cases) {
        TestAppGuard guard;
        ScriptedRNG* rng = new ScriptedRNG(c.u);
        guard.app->setRNGs({rng});
        size_t draws = c.u.size();
        EXPECT_EQ(c.call(), c.expected) << c.what;
        EXPECT_EQ(rng->numbersDrawn(), draws) << c.what;
    }
}

// The rejection step must shape the tails: a rounded logistic variate with the right mean and
// variance would put about 240 of these draws at 10 or below, a Poisson variate about 2.
TEST(Distributions, PoissonRejectionMethodHasPoissonTails)
{
    TestAppGuard guard;
    // The fixed seed makes the outcome repeatable, so the limits below either hold on each run or
    // fail on each run.
    guard.app->setRNGs({seededMT(11)});
    const int n = 200000;
    int low = 0;
    double sum = 0, sumsq = 0;
    for (int i = 0; i < n; i++) {
        int k = poisson(31);
        low += k <= 10;
        sum += k;
        sumsq += (double)k * k;
    }
    double mean = sum / n;
    // The limit lies between the 2 expected of a Poisson variate and the 240 of a rounded logistic
    // one; mean and variance alone could not tell them apart.
    EXPECT_LE(low, 15);
    // The standard error of the mean is sqrt(31/200000), about 0.012, so 0.1 leaves wide room.
    // That of the variance is about 0.1, against the 0.6 allowed below.
    EXPECT_NEAR(mean, 31, 0.1);
    EXPECT_NEAR(sumsq / n - mean * mean, 31, 0.6);

    int big = poisson(1e9); // large but representable means still terminate
    // The standard deviation is about 31623, so the margin is nearly 16 of them.
    EXPECT_NEAR(big, 1e9, 5e5);
}

// Gives each test three generators with their own draw counts. The pointers are kept here as well
// as in the application, so counts() can read them after a call.
class GeneratorSelection : public ::testing::Test {
protected:
    typedef std::vector<unsigned long> Counts;
    TestAppGuard guard;
    std::vector<cRNG*> rngs;

    void SetUp() override
    {
        rngs = {seededMT(1), seededMT(2), seededMT(3)};
        guard.app->setRNGs(rngs);
    }
    Counts counts() const { return {rngs[0]->numbersDrawn(), rngs[1]->numbersDrawn(), rngs[2]->numbersDrawn()}; }
};

TEST_F(GeneratorSelection, ThroughTheContextModulesMap)
{
    uniform(0, 1, 2); // no module in context: the global index
    EXPECT_EQ(counts(), (Counts{0, 0, 1}));

    TestModule mod("mod", 1);
    // Index 0 now leads to generator 2 and index 1 to generator 0; index 2 has no entry.
    mod.setRNGMap(2, new int[2]{2, 0});
    // Declared after mod, so it is destroyed before the module it points to.
    ContextGuard context(&mod);
    uniform(0, 1);
    EXPECT_EQ(counts(), (Counts{0, 0, 2}));
    // Index 1 maps to generator 0, whose count rises by two because a normal value takes two
    // uniform numbers.
    normal(0, 1, 1);
    EXPECT_EQ(counts(), (Counts{2, 0, 2}));
    exponential(1, 2); // beyond the map: the index itself
    EXPECT_EQ(counts(), (Counts{2, 0, 3}));
    EXPECT_EQ(contextRNG(1), rngs[0]);

    // An entry of the map is range-checked too: index 0 leads to 7, and the error names the mapped
    // number. A negative index bypasses the map and is reported as given.
    mod.setRNGMap(1, new int[1]{7});
    EXPECT_EQ(errorOf([] { uniform(0, 1); }), "RNG index 7 is out of range (num-rngs=3, check the configuration)");
    EXPECT_EQ(errorOf([] { uniform(0, 1, -1); }), "RNG index -1 is out of range (num-rngs=3, check the configuration)");
}

TEST_F(GeneratorSelection, GenkFunctionsTakeTheGeneratorFirst)
{
    genk_uniform(1, 0, 1);
    genk_intuniform(1, 0, 9);
    genk_exponential(1, 2);
    genk_normal(1.9, 0, 1); // truncated to 1
    genk_truncnormal(1, 5, 1);
    EXPECT_EQ(counts()[0], 0UL);
    EXPECT_EQ(counts()[2], 0UL);
    // At least 1 + 1 + 1 + 2 + 2 numbers; a lower bound, because truncnormal may redraw.
    EXPECT_GE(counts()[1], 7UL);
    // Both bounds are truncated to 3. Compared untruncated, 3.9 > 3.2 would be an invalid range.
    // This call uses generator 0, so it must follow the count checks.
    EXPECT_EQ(genk_intuniform(0, 3.9, 3.2), 3);
}

// A function name with valid arguments for it. The genk table further down reuses the type, but
// there the generator is the first argument.
struct Registered {
    const char* name;
    std::vector<double> args; // without the generator
};

const Registered registeredFunctions[] = {
    {"uniform", {0, 1}},       {"exponential", {1}},
    {"normal", {0, 1}},        {"truncnormal", {1, 1}},
    {"gamma_d", {0.5, 1}},     {"beta", {2, 3}},
    {"erlang_k", {3, 1}},      {"chi_square", {3}},
    {"student_t", {4}},        {"cauchy", {0, 1}},
    {"triang", {0, 1, 2}},     {"lognormal", {0, 1}},
    {"weibull", {1, 2}},       {"pareto_shifted", {2, 1, 0}},
    {"intuniform", {1, 6}},    {"bernoulli", {0.5}},
    {"binomial", {5, 0.5}},    {"geometric", {0.5}},
    {"negbinomial", {3, 0.5}}, {"poisson", {40}},
};

// Finds the function by name and argument count, so uniform with two and with three arguments are
// separate lookups. A missing entry is thrown as an error, which errorOf turns into text that
// fails the comparison.
double callRegistered(const char* name, const std::vector<double>& a)
{
    cFunctionType* f = findFunction(name, (int)a.size());
    if (!f)
        throw new cRuntimeError("%s/%d not registered", name, (int)a.size());
    switch (a.size()) {
    case 1:
        return f->mathFunc1Arg()(a[0]);
    case 2:
        return f->mathFunc2Args()(a[0], a[1]);
    case 3:
        return f->mathFunc3Args()(a[0], a[1], a[2]);
    default:
        return f->mathFunc4Args()(a[0], a[1], a[2], a[3]);
    }
}

TEST_F(GeneratorSelection, ExpressionFunctionsWithAndWithoutGenerator)
{
    // Fills the function table that findFunction searches. Each test that needs it calls this
    // itself, so it can also run alone.
    ExecuteOnStartup::executeAll();
    for (const Registered& r : registeredFunctions) {
        Counts before = counts();
        EXPECT_EQ(errorOf([&] { callRegistered(r.name, r.args); }), "(no error)") << r.name;
        Counts after = counts();
        EXPECT_GT(after[0], before[0]) << r.name << " uses generator 0 by default";
        EXPECT_EQ(after[2], before[2]) << r.name;

        // The same arguments plus a generator select the registration with one more parameter.
        // Generator 0 must stay still while generator 2 advances.
        std::vector<double> withGenerator = r.args;
        withGenerator.push_back(2.7); // truncated to 2
        EXPECT_EQ(errorOf([&] { callRegistered(r.name, withGenerator); }), "(no error)") << r.name;
        Counts last = counts();
        EXPECT_EQ(last[0], after[0]) << r.name;
        EXPECT_GT(last[2], after[2]) << r.name << " takes its generator last";
    }
    const Registered genk[] = {{"genk_uniform", {2, 0, 1}},
                               {"genk_intuniform", {2, 0, 1}},
                               {"genk_exponential", {2, 1}},
                               {"genk_normal", {2, 0, 1}},
                               {"genk_truncnormal", {2, 0, 1}}};
    for (const Registered& r : genk) {
        Counts before = counts();
        EXPECT_EQ(errorOf([&] { callRegistered(r.name, r.args); }), "(no error)") << r.name;
        EXPECT_GT(counts()[2], before[2]) << r.name << " takes its generator first";
        EXPECT_EQ(counts()[0], before[0]) << r.name;
    }
    // The genk form has no variant without a generator.
    EXPECT_EQ(findFunction("genk_uniform", 2), nullptr);
}

TEST_F(GeneratorSelection, ExpressionArgumentsAreTruncated)
{
    ExecuteOnStartup::executeAll();
    EXPECT_EQ(callRegistered("intuniform", {3.9, 3.2}), 3);
    EXPECT_EQ(callRegistered("binomial", {2.9, 1.5}), 2); // two draws, both below p
    // Truncation goes toward zero: -0.9 becomes 0, not -1, so the only possible result is 0.
    EXPECT_EQ(callRegistered("intuniform", {-0.9, 0.5, 0.2}), 0);
    // One draw for each intuniform and two for binomial, all from generator 0.
    EXPECT_EQ(counts(), (Counts{4, 0, 0}));
    // A count below zero means none: no draws, and erlang_k of zero draws is not a number.
    EXPECT_TRUE(std::isnan(callRegistered("erlang_k", {-2, 1})));
    EXPECT_EQ(counts(), (Counts{4, 0, 0}));
    // The index is converted like the integer results: NaN becomes INT_MIN and 1e10 saturates at
    // INT_MAX, so both end in the range error.
    EXPECT_EQ(errorOf([] {
                  callRegistered("uniform", {0, 1, NAN});
              }),
              "RNG index -2147483648 is out of range (num-rngs=3, check the configuration)");
    EXPECT_EQ(errorOf([] {
                  callRegistered("uniform", {0, 1, 1e10});
              }),
              "RNG index 2147483647 is out of range (num-rngs=3, check the configuration)");
}

// A mean far below zero would redraw for ever: the bound turns that into an error naming the
// call, while a low but sensible mean still accepts.
TEST(Distributions, TruncnormalGivesUpAfterBoundedRedraws)
{
    ExecuteOnStartup::executeAll();
    TestAppGuard guard;
    cRNG* rng = seededMT(5);
    guard.app->setRNGs({rng});
    EXPECT_EQ(errorOf([] { truncnormal(-100, 1); }),
              "truncnormal(): no non-negative value in 1000000 draws (mean=-100, stddev=1)");
    EXPECT_EQ(rng->numbersDrawn(), 2000000UL); // two uniform numbers per normal draw
    EXPECT_EQ(errorOf([] {
                  // With a standard deviation of 0 each draw is exactly -5000, so no redraw can
                  // help.
                  callRegistered("truncnormal", {-5e3, 0});
              }),
              "truncnormal(): no non-negative value in 1000000 draws (mean=-5000, stddev=0)");
    // About one normal value in 740 exceeds 3, so the redraws stay far below the bound.
    for (int i = 0; i < 20; i++)
        EXPECT_GE(truncnormal(-3, 1), 0);
}

// The dynamic casts prove the real type of each created object, beyond the name it reports. The
// test owns both objects and deletes them.
TEST(Registrations, GeneratorClassesAreCreatableByName)
{
    ExecuteOnStartup::executeAll();
    cPolymorphic* lcg = createOne("cLCG32");
    cPolymorphic* mt = createOne("cMersenneTwister");
    EXPECT_NE(dynamic_cast<cLCG32*>(lcg), nullptr);
    EXPECT_NE(dynamic_cast<cMersenneTwister*>(mt), nullptr);
    EXPECT_STREQ(lcg->className(), "cLCG32");
    delete lcg;
    delete mt;
}

} // namespace
