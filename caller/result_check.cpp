// The last checks of one SNP's results, after its fit: the fit's guards
// keep the parameters inside their supports, so a value that is not finite
// there means the fit went wrong for this SNP, and the run says so instead
// of presenting nan as a result; a SNP whose individuals mostly fall in the
// null class is counted, as a hint at intensities on another scale than the
// priors'; and the allele frequencies called are kept, to tell at the end a
// cohort whose x and y seem swapped.
#include "result_check.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "messages.h"

namespace {

const double no_value = std::numeric_limits<double>::quiet_NaN();

// Collects the values that are not finite, under the names of their columns
// in the result files (alpha_0, mu_1_2_0, info2_1, ...).
class non_finite_list {
 public:
  non_finite_list() { text_.precision(10); }

  void check(const std::string& column, double v) {
    if (std::isfinite(v)) return;
    separate();
    text_ << column << " = " << v;
  }
  // The n values from `values`, as name_0, name_1, ...
  void check_each(const std::string& name, const double* values, int n) {
    for (int i = 0; i < n; ++i) check(name + "_" + std::to_string(i), values[i]);
  }
  // The value `member` of every cohort, as name_0, name_1, ...
  void check_per_cohort(const std::string& name, const params& p,
                        double cohort_params::*member) {
    for (size_t c = 0; c < p.cohorts.size(); ++c)
      check(name + "_" + std::to_string(c), p.cohorts[c].*member);
  }
  // Per cohort, how many of its individuals have a genotype value that is
  // not finite.
  void check_genotypes(const vec3& values) {
    for (size_t c = 0; c < values.size(); ++c) {
      int individuals = 0;
      for (const vec& classes : values[c])
        for (double v : classes)
          if (!std::isfinite(v)) {
            ++individuals;
            break;
          }
      if (individuals == 0) continue;
      separate();
      text_ << "the genotype values of " << individuals << " individual"
            << (individuals == 1 ? "" : "s") << " of cohort " << c;
    }
  }

  std::string text() const { return text_.str(); }

 private:
  void separate() {
    if (!text_.str().empty()) text_ << ", ";
  }
  std::ostringstream text_;
};

}  // namespace

std::string non_finite_results(const params& p, const vec3& genotype_values) {
  non_finite_list found;
  found.check("final_log_posterior", p.final_log_posterior);
  found.check_per_cohort("alpha", p, &cohort_params::alpha);
  found.check_per_cohort("eta", p, &cohort_params::eta);
  for (size_t c = 0; c < p.cohorts.size(); ++c)
    for (int k = 0; k < 3; ++k)
      found.check_each("mu_" + std::to_string(c) + "_" + std::to_string(k),
                       p.cohorts[c].mu[k], 2);
  found.check_per_cohort("sigma", p, &cohort_params::sigma);
  found.check_per_cohort("varfrac", p, &cohort_params::varfrac);
  for (size_t c = 0; c < p.cohorts.size(); ++c)
    found.check_each("r_" + std::to_string(c), p.cohorts[c].r, 3);
  found.check_per_cohort("info1", p, &cohort_params::info1);
  found.check_per_cohort("info2", p, &cohort_params::info2);
  found.check_genotypes(genotype_values);
  return found.text();
}

bool mostly_null_class(const vec3& values, double n_iter) {
  size_t present = 0, null_class = 0;
  for (const vec2& cohort : values)
    for (const vec& v : cohort) {
      ++present;
      // Divided one by one, as the genotype files write them.
      if (v[0] / n_iter + v[1] / n_iter + v[2] / n_iter < 0.5) ++null_class;
    }
  return 2 * null_class > present;
}

namespace {

// The fewest SNPs over which the direction of two series of frequencies is
// judged: on fewer, the ranks of unrelated frequencies run opposite by
// chance too often (over 5 SNPs, exactly opposite in 1 pair of 120).
const size_t fewest_judged_snps = 10;

// Two series run opposite when their rank correlation is this or below ...
const double opposite_correlation = -0.5;
// ... and its Fisher transform lies this many standard errors below 0,
// which unrelated frequencies seldom reach by chance.  A swapped cohort's
// frequencies run 1 - p to the others' p, and its rank correlation lies
// near -1 wherever the frequencies vary by more than their noise.
// docs/warnings.md gives the measurements.
const double opposite_standard_errors = 4;

// The ranks (from 0) of the values of `v`, ties given the mean of their
// ranks.
vec ranks_of(const vec& v) {
  std::vector<size_t> order(v.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return v[a] < v[b]; });
  vec ranks(v.size());
  for (size_t first = 0; first < order.size();) {
    size_t last = first;
    while (last + 1 < order.size() && v[order[last + 1]] == v[order[first]]) ++last;
    for (size_t i = first; i <= last; ++i) ranks[order[i]] = 0.5 * (first + last);
    first = last + 1;
  }
  return ranks;
}

// How two series of frequencies run over the SNPs where both are known: by
// their ranks, so that a few SNPs far from the others (a failed fit, a
// cluster of failed samples called a genotype) weigh no more than others.
struct direction {
  size_t snps = 0;
  double correlation = no_value;  // NaN when a series does not vary

  bool judged() const { return snps >= fewest_judged_snps && !std::isnan(correlation); }
  bool opposite() const {
    if (!judged() || correlation > opposite_correlation) return false;
    // The standard error of the transform of a rank correlation.
    const double standard_error = std::sqrt(1.06 / (static_cast<double>(snps) - 3));
    return std::atanh(correlation) <= -opposite_standard_errors * standard_error;
  }
};

direction direction_of(const vec& a, const vec& b) {
  vec known_a, known_b;
  for (size_t s = 0; s < a.size(); ++s)
    if (!std::isnan(a[s]) && !std::isnan(b[s])) {
      known_a.push_back(a[s]);
      known_b.push_back(b[s]);
    }
  direction d;
  d.snps = known_a.size();
  if (d.snps < 2) return d;
  const vec ra = ranks_of(known_a), rb = ranks_of(known_b);
  // Every rank series has the same mean.
  const double mean = 0.5 * static_cast<double>(d.snps - 1);
  double ab = 0, aa = 0, bb = 0;
  for (size_t s = 0; s < d.snps; ++s) {
    ab += (ra[s] - mean) * (rb[s] - mean);
    aa += (ra[s] - mean) * (ra[s] - mean);
    bb += (rb[s] - mean) * (rb[s] - mean);
  }
  if (aa > 0 && bb > 0) d.correlation = std::clamp(ab / std::sqrt(aa * bb), -1.0, 1.0);
  return d;
}

// "over 20 SNPs (rank correlation -0.99)", or of directions whose
// correlations differ, "over 18 SNPs (rank correlations -0.99 to -0.97)", the
// fewest SNPs of any.
std::string over(const std::vector<direction>& directions) {
  size_t snps = directions[0].snps;
  double lowest = directions[0].correlation, highest = lowest;
  for (const direction& d : directions) {
    snps = std::min(snps, d.snps);
    lowest = std::min(lowest, d.correlation);
    highest = std::max(highest, d.correlation);
  }
  auto two_decimals = [](double v) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << v;
    return text.str();
  };
  const std::string low = two_decimals(lowest), high = two_decimals(highest);
  return " over " + std::to_string(snps) + " SNPs (rank correlation" +
         (low == high ? " " + low : "s " + low + " to " + high) + ")";
}

const char* const swapped =
    "x and y seem swapped (the intensity of allele 2 written first), so that every "
    "homozygote is called the other one";

}  // namespace

void allele_direction_check::add_snp(const vec3& values, double n_iter,
                                     double prior_freq) {
  if (called_.size() < values.size())
    called_.resize(values.size(), vec(prior_.size(), no_value));
  prior_.push_back(prior_freq >= 0 ? prior_freq : no_value);
  for (size_t c = 0; c < called_.size(); ++c) {
    double alleles = 0, first = 0;
    if (c < values.size())
      for (const vec& v : values[c]) {
        // The call as the genotype files are read: the largest of the three
        // values, the first of equal ones, where they sum to 0.5 or more.
        const double v0 = v[0] / n_iter, v1 = v[1] / n_iter, v2 = v[2] / n_iter;
        if (v0 + v1 + v2 < 0.5) continue;
        const int call = v0 >= v1 && v0 >= v2 ? 0 : v1 >= v2 ? 1 : 2;
        alleles += 2;
        first += 2 - call;
      }
    called_[c].push_back(alleles > 0 ? first / alleles : no_value);
  }
}

std::vector<std::string> allele_direction_check::warnings(
    const std::vector<std::string>& files, const std::string& info_file) const {
  std::vector<std::string> found;
  const size_t cohorts = called_.size();
  if (cohorts == 0 || cohorts != files.size()) return found;

  std::vector<direction> to_prior(cohorts);
  for (size_t c = 0; c < cohorts; ++c) to_prior[c] = direction_of(called_[c], prior_);
  std::vector<std::vector<direction>> between(cohorts, std::vector<direction>(cohorts));
  bool any_pair_opposite = false;
  for (size_t a = 0; a < cohorts; ++a)
    for (size_t b = a + 1; b < cohorts; ++b) {
      between[a][b] = between[b][a] = direction_of(called_[a], called_[b]);
      any_pair_opposite = any_pair_opposite || between[a][b].opposite();
    }

  const std::string prior_frequencies =
      "the prior frequencies of SNP-information file " + quoted(info_file);
  const std::string give_allele_1 =
      "give the frequency of allele 1, the allele whose intensity is x";
  const std::string run_again = " so that x is the intensity of allele 1, and run again";
  const bool every_cohort_opposite_to_prior = std::all_of(
      to_prior.begin(), to_prior.end(), [](const direction& d) { return d.opposite(); });
  // The cohorts agree with each other: the file they all contradict is at
  // fault.
  if (cohorts >= 2 && every_cohort_opposite_to_prior && !any_pair_opposite) {
    found.push_back(
        "the allele frequencies called in every intensity file run opposite to " +
        prior_frequencies + over(to_prior) +
        ", but not to each other: the SNP-information file seems to give the "
        "frequency of allele 2; " +
        give_allele_1 + " (1 minus the one given), and run again");
    return found;
  }

  for (size_t c = 0; c < cohorts; ++c) {
    const std::string file = "intensity file " + quoted(files[c]);
    if (to_prior[c].opposite()) {
      // One cohort alone may be swapped, or the SNP-information file be of
      // the other allele.
      found.push_back("the allele frequencies called in " + file + " run opposite to " +
                      prior_frequencies + over({to_prior[c]}) + ": its " + swapped +
                      "; swap its x and y" +
                      (cohorts == 1 ? ", or its two allele columns," : "") + run_again +
                      (cohorts == 1
                           ? "; if its x is allele 1's, the SNP-information file "
                             "seems to give the frequency of allele 2: " +
                                 give_allele_1
                           : ""));
      continue;
    }
    // A cohort that runs with the prior frequencies is judged by them alone.
    if (to_prior[c].judged()) continue;
    std::vector<direction> opposite;
    size_t judged = 0;
    for (size_t o = 0; o < cohorts; ++o) {
      if (o == c || !between[c][o].judged()) continue;
      ++judged;
      if (between[c][o].opposite()) opposite.push_back(between[c][o]);
    }
    if (2 * opposite.size() <= judged) continue;
    std::string others = std::to_string(opposite.size()) + " of the " +
                         std::to_string(cohorts - 1) + " other intensity files";
    if (cohorts == 2) {
      const size_t other = 1 - c;
      // Neither is judged by prior frequencies, and either may be the
      // swapped one: said once, of both.
      if (!to_prior[other].judged()) {
        if (c == 0)
          found.push_back("the allele frequencies called in intensity files " +
                          quoted(files[0]) + " and " + quoted(files[1]) +
                          " run opposite to each other" + over(opposite) +
                          ": in one of them " + swapped + "; swap that file's x and y" +
                          run_again +
                          " (a SNP-information file given with -f tells which)");
        continue;
      }
      others = "intensity file " + quoted(files[other]);
    }
    found.push_back("the allele frequencies called in " + file +
                    " run opposite to those of " + others + over(opposite) + ": its " +
                    swapped + "; swap its x and y" + run_again);
  }
  return found;
}
