/*
 * Turns uniform draws into random variates and makes the functions callable from expressions. A
 * variate function takes its randomness through draw(), or straight from contextRNG() in
 * intuniform(), so the generator index is resolved again for each number drawn. Several
 * distributions are built from simpler ones: beta() divides gamma variates, student_t() combines
 * normal() and chi_square(), and negbinomial() adds up geometric() results. The number and order
 * of draws belong to the behaviour, because changing them shifts all later values taken from the
 * same generator. At startup registerDistributions() puts the functions into the function list.
 */
#include "stats/distrib.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cmodule.h"
#include "kernel/crng.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"

namespace {

const double PI = 3.141592653589793;

// Bounds the redraws of truncnormal, so that a mean far below zero raises instead of hanging the
// run. With the mean 4 standard deviations below zero the bound is reached less than once in
// 10^13 calls; further down the distribution is no sensible model anyway.
const long TRUNCNORMAL_MAX_DRAWS = 1000000;

// Truncation toward zero that is defined for every double: values beyond the range saturate,
// and NaN takes the lowest value.
int toInt(double x)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is caught here as
    // well. The bound lies one below INT_MIN because -2147483648.5 still truncates to a valid int.
    if (!(x > INT_MIN - 1.0))
        return INT_MIN;
    if (x >= INT_MAX + 1.0)
        return INT_MAX;
    return (int)x;
}

// Counterpart of toInt() for counts: NaN and values of -1 or less give 0, and values beyond the
// range give UINT_MAX. -0.5 passes the first test and truncates to 0, and 2.9 gives 2.
unsigned int toUnsigned(double x)
{
    if (!(x > -1.0))
        return 0;
    if (x >= UINT_MAX + 1.0)
        return UINT_MAX;
    return (unsigned int)x;
}

// Clamps a 64-bit total to the int range, where a plain cast would wrap to an unrelated value.
int saturate(int64_t x)
{
    if (x < INT_MIN)
        return INT_MIN;
    return x > INT_MAX ? INT_MAX : (int)x;
}

inline double draw(int rng)
{
    return contextRNG(rng)->doubleRand();
}

// Marsaglia and Tsang's method, alpha >= 1, unit scale.
double gammaMarsagliaTsang(double alpha, int rng)
{
    // The candidate is d * (1 + c * x)^3 with x standard normal. For alpha = 1, d is about 0.667
    // and c about 0.408, so an x of -2.45 or less makes the base non-positive and is redrawn
    // before its logarithm is taken. A full round uses three uniforms, a round rejected at that
    // point only two.
    double d = alpha - 0.3333333333333333;
    double c = 1.0 / std::sqrt(9.0 * d);
    for (;;) {
        double x = normal(0, 1, rng);
        double v = 1.0 + c * x;
        if (v <= 0)
            continue;
        v = v * v * v;
        double u = draw(rng);
        double x2 = x * x;
        // Cheap acceptance test that spares the two logarithms in most rounds: at x = 1 any u
        // below 0.9669 is taken at once. What it turns down still goes to the exact test below, so
        // the distribution is unaffected.
        if (u < 1.0 - 0.0331 * x2 * x2)
            return d * v;
        if (std::log(u) < 0.5 * x2 + d * (1.0 - v + std::log(v)))
            return d * v;
    }
}

int poissonByMultiplication(double lambda, int rng)
{
    // Multiplies uniforms until the product is no longer above exp(-lambda); the factor that gets
    // it there is not counted, hence the start at -1. With lambda = 2 the limit is about 0.135,
    // and draws of 0.5, 0.4 and 0.6 give 0.5, 0.2 and 0.12, so the result is 2. The work grows
    // with lambda.
    double a = std::exp(-lambda);
    double p = 1.0;
    int n = -1;
    while (p > a) {
        p *= draw(rng);
        n++;
    }
    return n;
}

// Atkinson's rejection method with a logistic envelope.
int poissonByRejection(double lambda, int rng)
{
    // alpha / beta equals lambda, which centres the envelope on the mean: u = 0.5 makes the
    // logarithm zero and x = lambda.
    double alpha = PI * std::sqrt(lambda / 3.0);
    double beta = alpha / lambda;
    double k = std::log(0.767 - 3.36 / lambda) - std::log(beta) - lambda;
    for (;;) {
        double u = draw(rng);
        double x = (alpha - std::log((1.0 - u) / u)) / beta;
        // Such an x would round to a negative count.
        if (x <= -0.5)
            continue;
        int n = toInt(std::floor(x + 0.5));
        double y = alpha - beta * x;
        double v = draw(rng);
        double t = 1.0 + std::exp(y);
        // Both sides are compared as logarithms, with lgamma(n + 1) standing for log(n!), because
        // lambda^n and n! themselves overflow a double for large counts.
        double lhs = y + std::log(v / (t * t));
        double rhs = k + n * std::log(lambda) - std::lgamma(n + 1.0);
        if (lhs <= rhs)
            return n;
    }
}

} // namespace

cRNG* contextRNG(int k)
{
    // The context module is looked up on each call, so the same k can lead to different generators
    // as the context changes. Without a module k is used as the global index unchanged.
    cModule* mod = simulation.contextModule();
    return ev.rng(mod ? mod->mapRNG(k) : k);
}

//--- continuous ---

double uniform(double a, double b, int rng)
{
    return a + draw(rng) * (b - a);
}

double exponential(double mean, int rng)
{
    return -mean * std::log(draw(rng));
}

double normal(double mean, double stddev, int rng)
{
    // Box-Muller transform that uses only the cosine half. The matching sine value is dropped, so
    // a call costs two draws and keeps no state that could leak between generators or modules.
    double u1 = draw(rng);
    double u2 = draw(rng);
    return mean + stddev * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * PI * u2);
}

double truncnormal(double mean, double stddev, int rng)
{
    for (long i = 0; i < TRUNCNORMAL_MAX_DRAWS; i++) {
        double x = normal(mean, stddev, rng);
        // The negated test also returns a NaN at once instead of redrawing it until the bound.
        if (!(x < 0))
            return x;
    }
    throw new cRuntimeError("truncnormal(): no non-negative value in %ld draws (mean=%g, stddev=%g)",
                            TRUNCNORMAL_MAX_DRAWS, mean, stddev);
}

double gamma_d(double alpha, double theta, int rng)
{
    if (alpha <= 0 || theta <= 0)
        throw new cRuntimeError("gamma(): alpha and theta params must be positive (alpha=%lg, theta=%lg)", alpha,
                                theta);
    // With shape 1 the gamma distribution is the exponential one, which needs a single draw and no
    // rejection loop.
    if (std::fabs(alpha - 1.0) <= DBL_EPSILON)
        return exponential(theta, rng);
    if (alpha < 1.0) {
        // Boosting the shape by one keeps the fast method usable below 1.
        double u = draw(rng);
        // A gamma variate of shape alpha + 1 times u^(1/alpha) has shape alpha. For alpha = 0.5
        // the factor is u squared, and the helper runs with 1.5, within its required range.
        return theta * std::pow(u, 1.0 / alpha) * gammaMarsagliaTsang(alpha + 1.0, rng);
    }
    return theta * gammaMarsagliaTsang(alpha, rng);
}

double beta(double alpha1, double alpha2, int rng)
{
    if (alpha1 <= 0 || alpha2 <= 0)
        throw new cRuntimeError("beta(): alpha1 and alpha2 parameters must be positive (alpha1=%lg, alpha2=%lg)",
                                alpha1, alpha2);
    // Both variates must have the same scale, which then cancels in the quotient.
    double x = gamma_d(alpha1, 1.0, rng);
    double y = gamma_d(alpha2, 1.0, rng);
    return x / (x + y);
}

double erlang_k(unsigned int k, double mean, int rng)
{
    // The sum of k exponential logarithms equals the logarithm of the product, so one log() call
    // is enough. mean is that of the whole sum: k = 4 and mean = 8 scale each stage by 2.
    double product = 1.0;
    for (unsigned int i = 0; i < k; i++)
        product *= 1.0 - draw(rng);
    return -(mean / k) * std::log(product);
}

double chi_square(unsigned int k, int rng)
{
    // Chi-square with k degrees of freedom is gamma with shape k / 2 and scale 2. For even k the
    // shape is whole, so 6 becomes three exponential stages with total mean 6; odd k needs the
    // general gamma method.
    if (k & 1)
        return gamma_d(k / 2.0, 2.0, rng);
    return erlang_k(k / 2, k, rng);
}

double student_t(unsigned int i, int rng)
{
    double z = normal(0, 1, rng);
    return z / std::sqrt(chi_square(i, rng) / i);
}

double cauchy(double a, double b, int rng)
{
    if (b <= 0)
        throw new cRuntimeError("cauchy(): parameters must be b>0 (a=%lg, b=%lg)", a, b);
    return a + b * std::tan(PI * draw(rng));
}

double triang(double a, double b, double c, int rng)
{
    if (b < a || c < b || c == a)
        throw new cRuntimeError("triang(): parameters must be a<=b<=c, a<c (a=%lg, b=%lg, c=%lg)", a, b, c);
    double u = draw(rng);
    // t is the position of the mode and also the probability of falling below it. With a = 0, b =
    // 1, c = 4, t is 0.25: u = 0.16 takes the rising side and gives 0.8, u = 0.64 takes the
    // falling side and gives about 1.92.
    double t = (b - a) / (c - a);
    if (u < t)
        return a + (c - a) * std::sqrt(u * t);
    return a + (c - a) * (1.0 - std::sqrt((1.0 - t) * (1.0 - u)));
}

double lognormal(double m, double s, int rng)
{
    return std::exp(normal(m, s, rng));
}

double weibull(double a, double b, int rng)
{
    if (a <= 0 || b <= 0)
        throw new cRuntimeError("weibull(): a,b parameters must be positive (a=%lg, b=%lg)", a, b);
    return a * std::pow(-std::log(1.0 - draw(rng)), 1.0 / b);
}

double pareto_shifted(double a, double b, double c, int rng)
{
    if (a == 0)
        throw new cRuntimeError("pareto_shifted(): parameter a cannot be zero)");
    // The result equals b / t - c. With a = 2, b = 3, c = 1 and a draw of 0.75, t is 0.5 and the
    // result 5.
    double t = std::pow(1.0 - draw(rng), 1.0 / a);
    return (b - c * t) / t;
}

//--- discrete ---

int intuniform(int a, int b, int rng)
{
    // An empty range would otherwise reach the generator as 0 (its full range) or as a huge bound.
    if (b < a)
        throw new cRuntimeError("intuniform(): parameters must be a<=b (a=%d, b=%d)", a, b);
    // Computed in 64 bits because the full int range holds 2^32 values, more than an int can
    // count. For a = -2 and b = 3 the span is 6.
    int64_t span = (int64_t)b - a + 1;
    return (int)(a + (int64_t)contextRNG(rng)->intRand((unsigned long)span));
}

int bernoulli(double p, int rng)
{
    return draw(rng) < p ? 1 : 0;
}

int binomial(int n, double p, int rng)
{
    int count = 0;
    for (int i = 0; i < n; i++)
        if (draw(rng) < p)
            count++;
    return count;
}

int geometric(double p, int rng)
{
    // Inverts the distribution of the number of failures before the first success, so results
    // start at 0. With p = 0.5 a draw of 0.2 gives 2.32, hence 2.
    return toInt(std::floor(std::log(draw(rng)) / std::log(1.0 - p)));
}

int negbinomial(int n, double p, int rng)
{
    // Each term fits an int, so even the largest n stays within 64 bits; only the total is
    // clamped.
    int64_t sum = 0;
    for (int i = 0; i < n; i++)
        sum += geometric(p, rng);
    return saturate(sum);
}

int poisson(double lambda, int rng)
{
    if (lambda <= 30)
        return poissonByMultiplication(lambda, rng);
    // Beyond this the rejection loop never accepts, since the count no longer fits an int.
    if (!(lambda <= INT_MAX))
        throw new cRuntimeError("poisson(): lambda must be a number not above 2147483647 (lambda=%lg)", lambda);
    return poissonByRejection(lambda, rng);
}

//--- generator first ---

double genk_uniform(double rng, double a, double b)
{
    return uniform(a, b, toInt(rng));
}

double genk_intuniform(double rng, double a, double b)
{
    return intuniform(toInt(a), toInt(b), toInt(rng));
}

double genk_exponential(double rng, double mean)
{
    return exponential(mean, toInt(rng));
}

double genk_normal(double rng, double mean, double stddev)
{
    return normal(mean, stddev, toInt(rng));
}

double genk_truncnormal(double rng, double mean, double stddev)
{
    return truncnormal(mean, stddev, toInt(rng));
}

//--- expression functions ---

namespace {

// Arguments arrive as doubles: counts and generator indices are truncated toward zero.
void registerDistributions()
{
    cArray* list = functions.instance();
    // The generic lambda accepts functions of differing argument counts. The wrappers below are
    // needed because default arguments do not survive in a function pointer and the int and
    // unsigned parameters have to be converted from double.
    auto add = [list](const char* name, auto f) { list->add(new cFunctionType(name, f)); };

    add("uniform", [](double a, double b) { return uniform(a, b); });
    add("exponential", [](double mean) { return exponential(mean); });
    add("normal", [](double mean, double stddev) { return normal(mean, stddev); });
    add("truncnormal", [](double mean, double stddev) { return truncnormal(mean, stddev); });
    add("gamma_d", [](double alpha, double theta) { return gamma_d(alpha, theta); });
    add("beta", [](double alpha1, double alpha2) { return beta(alpha1, alpha2); });
    add("erlang_k", [](double k, double mean) { return erlang_k(toUnsigned(k), mean); });
    add("chi_square", [](double k) { return chi_square(toUnsigned(k)); });
    add("student_t", [](double i) { return student_t(toUnsigned(i)); });
    add("cauchy", [](double a, double b) { return cauchy(a, b); });
    add("triang", [](double a, double b, double c) { return triang(a, b, c); });
    add("lognormal", [](double m, double s) { return lognormal(m, s); });
    add("weibull", [](double a, double b) { return weibull(a, b); });
    add("pareto_shifted", [](double a, double b, double c) { return pareto_shifted(a, b, c); });
    add("intuniform", [](double a, double b) -> double { return intuniform(toInt(a), toInt(b)); });
    add("bernoulli", [](double p) -> double { return bernoulli(p); });
    add("binomial", [](double n, double p) -> double { return binomial(toInt(n), p); });
    add("geometric", [](double p) -> double { return geometric(p); });
    add("negbinomial", [](double n, double p) -> double { return negbinomial(toInt(n), p); });
    add("poisson", [](double lambda) -> double { return poisson(lambda); });

    // Second entries under the same names, each with one more argument for the generator. A new
    // distribution needs an entry in both groups to be callable either way.
    add("uniform", [](double a, double b, double rng) { return uniform(a, b, toInt(rng)); });
    add("exponential", [](double mean, double rng) { return exponential(mean, toInt(rng)); });
    add("normal", [](double mean, double stddev, double rng) { return normal(mean, stddev, toInt(rng)); });
    add("truncnormal", [](double mean, double stddev, double rng) { return truncnormal(mean, stddev, toInt(rng)); });
    add("gamma_d", [](double alpha, double theta, double rng) { return gamma_d(alpha, theta, toInt(rng)); });
    add("beta", [](double alpha1, double alpha2, double rng) { return beta(alpha1, alpha2, toInt(rng)); });
    add("erlang_k", [](double k, double mean, double rng) { return erlang_k(toUnsigned(k), mean, toInt(rng)); });
    add("chi_square", [](double k, double rng) { return chi_square(toUnsigned(k), toInt(rng)); });
    add("student_t", [](double i, double rng) { return student_t(toUnsigned(i), toInt(rng)); });
    add("cauchy", [](double a, double b, double rng) { return cauchy(a, b, toInt(rng)); });
    add("triang", [](double a, double b, double c, double rng) { return triang(a, b, c, toInt(rng)); });
    add("lognormal", [](double m, double s, double rng) { return lognormal(m, s, toInt(rng)); });
    add("weibull", [](double a, double b, double rng) { return weibull(a, b, toInt(rng)); });
    add("pareto_shifted", [](double a, double b, double c, double rng) { return pareto_shifted(a, b, c, toInt(rng)); });
    add("intuniform",
        [](double a, double b, double rng) -> double { return intuniform(toInt(a), toInt(b), toInt(rng)); });
    add("bernoulli", [](double p, double rng) -> double { return bernoulli(p, toInt(rng)); });
    add("binomial", [](double n, double p, double rng) -> double { return binomial(toInt(n), p, toInt(rng)); });
    add("geometric", [](double p, double rng) -> double { return geometric(p, toInt(rng)); });
    add("negbinomial", [](double n, double p, double rng) -> double { return negbinomial(toInt(n), p, toInt(rng)); });
    add("poisson", [](double lambda, double rng) -> double { return poisson(lambda, toInt(rng)); });

    // These already take and return doubles only, so they are registered without a wrapper.
    add("genk_uniform", genk_uniform);
    add("genk_intuniform", genk_intuniform);
    add("genk_exponential", genk_exponential);
    add("genk_normal", genk_normal);
    add("genk_truncnormal", genk_truncnormal);
}

} // namespace

EXECUTE_ON_STARTUP(registerDistributions());
