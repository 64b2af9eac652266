// The last checks of one SNP's results before they are written: every
// written value must be a finite number, and most individuals should not sit
// in the null class; and, over the SNPs of a run, the checks of the allele
// frequencies called in each cohort.  (The checks of the intensities read,
// before the fit, are in intensity_checks.h.)
#ifndef VELMAR_RESULT_CHECK_H
#define VELMAR_RESULT_CHECK_H

#include <string>
#include <vector>

#include "data.h"

// The values of one SNP's results that are not finite numbers, among its
// parameters and information measures (p) and its genotype values (per
// cohort, individual and class), named as the result files' columns, e.g.
// "final_log_posterior = nan, sigma_1 = inf"; empty when every value is
// finite.
std::string non_finite_results(const params& p, const vec3& genotype_values);

// True when more than half of the individuals of one SNP (those present in
// its intensity files) sit in the null class: their genotype values of
// classes 0, 1 and 2, as written, sum to less than 0.5. `values` [C][n_c][4]
// are the stage-2 values of the present individuals, `n_iter` their divisor:
// the number of kept iterations when they are tallies, 1 when they are
// class probabilities. When this holds for most SNPs of a run, the
// intensities are most likely not on the normalised scale the priors assume.
bool mostly_null_class(const vec3& values, double n_iter);

// Whether a cohort's x and y seem swapped, judged over the SNPs of a run.  A
// cohort whose file gives x and y in the other order than the others has
// every homozygote called the other one, with no fault that one SNP shows:
// the clusters lie where a cohort's of the other allele frequency would.
// Over many SNPs the frequencies of allele 1 called in it then run opposite
// to those of the other cohorts, and to the prior frequencies, as 1 - p runs
// to p.  Cohorts of different populations differ in frequency, but their
// frequencies rise and fall together over the SNPs: so it is the direction
// that is judged, by the correlation over the SNPs, and not how far the
// frequencies lie apart.
class allele_direction_check {
 public:
  // Adds the SNP just fitted: its genotype values as mostly_null_class
  // takes them, and its prior frequency of allele 1 (negative: none).
  void add_snp(const vec3& values, double n_iter, double prior_freq);

  // The warnings, each without "velmar++: warning: ", of the cohorts whose
  // called frequencies run opposite, the cohorts named by their intensity
  // files (`files`, one per cohort of the results; a run whose cohorts were
  // pooled into fewer is not judged) and the prior frequencies by
  // `info_file`:
  // - every cohort, two or more, runs opposite to the prior frequencies but
  //   none to another: the SNP-information file seems to give the frequency
  //   of allele 2 (one warning);
  // - else each cohort that runs opposite to the prior frequencies, or,
  //   where there are none to judge by, opposite to more than half of the
  //   other cohorts judged (of two cohorts, one warning names both: either
  //   may be the one).
  // A direction is judged over the SNPs where both series are known, 10 or
  // more, and runs opposite when their correlation is -0.5 or below and
  // its Fisher transform lies 4 standard errors or more below 0.
  std::vector<std::string> warnings(const std::vector<std::string>& files,
                                    const std::string& info_file) const;

 private:
  std::vector<vec> called_;  // [C][SNP]: the frequency of allele 1, NaN: no call
  vec prior_;                // [SNP]: NaN: none
};

#endif
