// Random variates of the common distributions, drawn from the uniform generators. The last
// argument is a local generator index: with a module in context it goes through that module's
// generator map, so the configuration decides which global generator a module draws from.
// The same functions are registered for expressions under their own names, with the generator
// as an optional last argument, and five of them as genk_ functions with the generator first.
#ifndef ZRX_STATS_DISTRIB_H
#define ZRX_STATS_DISTRIB_H

class cRNG;

// The generator for local index k: map[k] of the context module when 0 <= k < its map size,
// else global generator k.
cRNG* contextRNG(int k);

// Continuous distributions.
double uniform(double a, double b, int rng = 0);
double exponential(double mean, int rng = 0);
double normal(double mean, double stddev, int rng = 0);
// normal() redrawn until it is not negative.
double truncnormal(double mean, double stddev, int rng = 0);
double gamma_d(double alpha, double theta, int rng = 0);
double beta(double alpha1, double alpha2, int rng = 0);
double erlang_k(unsigned int k, double mean, int rng = 0);
double chi_square(unsigned int k, int rng = 0);
double student_t(unsigned int i, int rng = 0);
double cauchy(double a, double b, int rng = 0);
// a <= b <= c, a < c; b is the mode.
double triang(double a, double b, double c, int rng = 0);
double lognormal(double m, double s, int rng = 0);
double weibull(double a, double b, int rng = 0);
double pareto_shifted(double a, double b, double c, int rng = 0);

// Discrete distributions.
int intuniform(int a, int b, int rng = 0);
int bernoulli(double p, int rng = 0);
int binomial(int n, double p, int rng = 0);
int geometric(double p, int rng = 0);
int negbinomial(int n, double p, int rng = 0);
int poisson(double lambda, int rng = 0);

// Expression forms: the generator argument first.
double genk_uniform(double rng, double a, double b);
double genk_intuniform(double rng, double a, double b);
double genk_exponential(double rng, double mean);
double genk_normal(double rng, double mean, double stddev);
double genk_truncnormal(double rng, double mean, double stddev);

#endif
