// The checks of the intensities read, made before the fit: the alleles, the
// scale of each cohort and between cohorts, and the points at x = y = 0.
#include "intensity_checks.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "data.h"

namespace {

// Points (x, 0) in runs of {count, x}, enough for a cohort to be compared.
xy_list runs(std::initializer_list<std::pair<size_t, double>> counts_and_xs) {
  xy_list points;
  for (auto run : counts_and_xs)
    while (run.first--) points.push_back({run.second, 0});
  return points;
}

TEST(IntensityWarnings, NameTheMedianLargerIntensityAndThePointsAtZero) {
  // Per cohort, the raw scale from a median max(x, y) of ten and the low below
  // a tenth, of the points other than those at x = y = 0; then the rest.
  const double nan_value = std::numeric_limits<double>::quiet_NaN();
  const double inf_value = std::numeric_limits<double>::infinity();
  const std::string priors =
      "; the default priors assume normalised intensities of roughly 0 to 2";
  const std::string nan_remedy =
      "write NaN for their x and y to leave them out of the fit";
  struct case_ {
    const char* what;
    xy_list points;
    std::vector<std::string> warnings;  // each found in its own; "$" marks the end
    xy_list cohort1 = {};               // a second cohort's points, when any
    std::vector<int> no_allele_cohorts = {};
    size_t snps = 12;  // the SNPs of the run, the points at the first
  };
  const case_ cases[] = {
      {"normalised", {{1, 0.1}, {0.1, 1}, {0.55, 0.55}}, {}},
      {"times 100, the lower median",
       {{100, 10}, {10, 100}, {55, 55}, {1, 2}},
       {"is about 55: "}},
      {"the lower median below ten, the upper above", {{9, 1}, {11, 1}}, {}},
      {"a missing point is none",
       {{nan_value, 1}, {1, nan_value}, {88, 1}},
       {"is about 88: "}},
      {"zero and negative ones count, below",
       {{0, -1}, {-5, -3}, {88, 90}},
       {"is 0 or less: the intensities may lie far below"}},
      {"just below ten", {{9.99, 1}}, {}},
      {"ten", {{10, 1}}, {"is about 10: the intensities may not be normalised"}},
      {"the largest intensity read", {{0, 1e150}}, {"is about 1e+150: "}},
      {"no point", {}, {}},
      {"times 0.01",
       {{0.0088, 0.001}, {0.001, 0.0095}, {0.0055, 0.0055}},
       {"the median of the points' larger intensity, max(x, y), in intensity file "
        "'c0.txt' is about 0.0088: the intensities may lie far below the normalised "
        "scale, or most of the samples may have failed near the origin" +
        priors + "; if the points near the origin are failed samples, " + nan_remedy +
        ", else normalise the intensities before the run, for example by scaling x and y "
        "so that this median is about 1$"}},
      {"a low median, but a 90th percentile of 0.3",
       {{0.01, 0}, {0.02, 0}, {0.03, 0}, {0.3, 0}, {1, 0.1}},
       {"is about 0.030, but its 90th percentile is about 0.30: half of the points or "
        "more lie near the origin, far below the others, as those of failed samples "
        "do; if they are failed samples, " +
        nan_remedy + "$"}},
      {"a low median, and a 90th percentile just below 0.3",
       {{0.01, 0}, {0.02, 0}, {0.03, 0}, {0.2999, 0}, {1, 0.1}},
       {"is about 0.030: the intensities may lie far below"}},
      {"a tenth", {{0.1, 0}}, {}},
      {"just below a tenth", {{0.0999, 0}}, {"is about 0.099: "}},
      {"the lower median below a tenth, the upper far above",
       {{0.01, 0}, {0.5, 0}},
       {"is about 0.010: "}},
      {"points at x = y = 0 are left out of the median",
       {{0, 0}, {0, 0}, {-0.0, 0}, {0.5, 1}},
       {"3 of 4 points read have x = y = 0: they are fitted as intensities; if they "
        "mark failed samples, " +
        nan_remedy + "$"}},
      {"one axis at 0 is a signal", {{0, 0.5}, {0.5, 0}}, {}},
      {"a low scale of the points other than those at x = y = 0",
       {{0, 0}, {0, 0}, {0.02, 0.01}, {0.05, 0.01}, {0.5, 0}},
       {"is about 0.050 (the points at x = y = 0 left out): ", "2 of 5 points read "}},
      {"points at x = y = 0 are left out of the raw median too",
       {{0, 0}, {0, 0}, {88, 1}},
       {"is about 88 (the points at x = y = 0 left out): the intensities may not",
        "2 of 3 points read "}},
      {"no allele in both files, before cohort 1 alone raw",
       runs({{125, 0.89}}),
       {"'c0.txt' names no allele on any SNP line read", "the header line too",
        "in intensity file 'c1.txt' is about 88: ",
        "the 90th percentile of the points' larger intensity, max(x, y), is about 0.89 "
        "in intensity file 'c0.txt' and about 88 in 'c1.txt': the cohorts' intensities "
        "differ in scale by a factor of about 99.1, and the model"},
       runs({{125, 88}}),
       {0, 1}},
      {"cohorts 1.245 times apart", runs({{125, 1}}), {}, runs({{125, 1.245}})},
      {"3 times apart on 11 SNPs", runs({{125, 1}}), {}, runs({{125, 3}}), {}, 11},
      {"huge", runs({{125, 1e-300}}), {"", "", "1.00e+450, and"}, runs({{125, 1e150}})},
      {"cohorts 1.25 times apart, the lowest by its 90th percentile, not its median",
       runs({{111, 0.5}, {14, 1.25}}),
       {"and about 1.3 in 'c0.txt': the cohorts' intensities differ in scale by a factor "
        "of about 1.25, and the model the cohorts share assumes them normalised alike; "
        "normalise every cohort's file the same way, for example by scaling each so that "
        "its 90th percentile is about 1$"},
       runs({{125, 1}})},
      {"cohort 1's failed samples halve its median, not its 90th percentile",
       runs({{125, 1}}),
       {},
       runs({{50, 0.4}, {13, 0.45}, {62, 1}})},
      {"cohort 0 below 1e-300: its low median draws the remedy of failed samples",
       runs({{125, 1e-310}}),
       {"if the points near the origin are failed samples, " + nan_remedy +
            ", else normalise the intensities before the run$",
        "is above 0 but below 1e-300 in intensity file 'c0.txt' and about 1.0 in 'c1.txt"
        "': the cohorts' intensities differ in scale, and the model the cohorts share "
        "assumes them normalised alike; if the points of 'c0.txt' near the origin are "
        "failed samples, " +
            nan_remedy + ", else normalise every cohort's file the same way$"},
       runs({{125, 1}})},
      {"an infinity counts in the highest bin", {{inf_value, 1}}, {"is about 1e+152: "}},
  };
  for (const case_& c : cases) {
    SCOPED_TRACE(c.what);
    data d;
    d.intensity_files = {"c0.txt", "c1.txt"};  // cohort 1 empty in most rows
    d.snps.resize(c.snps);
    d.snps[0].points = {c.points, c.cohort1};
    d.no_allele_cohorts = c.no_allele_cohorts;
    const std::vector<std::string> warnings = intensity_warnings(d);
    ASSERT_EQ(warnings.size(), c.warnings.size())
        << (warnings.empty() ? "" : warnings[0]);
    for (size_t w = 0; w < warnings.size(); ++w)
      EXPECT_NE((warnings[w] + "$").find(c.warnings[w]), std::string::npos)
          << warnings[w];
  }
  // Every SNP counts in its cohort, every cohort in the total; only the
  // cohorts compared count among those named: not one of too few points, nor
  // one of mostly failed samples.
  data d;
  d.intensity_files = {"c0.txt", "c1.txt", "c2.txt", "c3.txt", "c4.txt"};
  d.snps.resize(12);
  d.snps[0].points = {runs({{63, 50}}), runs({{125, 0.5}}), {}, runs({{124, 0.1}}), {}};
  d.snps[1].points = {
      runs({{62, 70}}), {{0, 0}}, runs({{125, 1}}), {}, runs({{100, 0.05}, {25, 0.5}})};
  const std::vector<std::string> warnings = intensity_warnings(d);
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_NE(warnings[0].find("'c0.txt' is about 50: "), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("'c4.txt' is about 0.050, but"), std::string::npos);
  EXPECT_NE(warnings[2].find("in 'c0.txt' (the lowest and the highest of 3 cohorts)"),
            std::string::npos);
  EXPECT_NE(warnings[3].find("1 of 625 points read has"), std::string::npos);
}

}  // namespace
