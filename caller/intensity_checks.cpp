// The checks of the intensities read, made once the input is read and before
// the fit, so that a run on intensities the priors do not fit can be stopped
// at once instead of being found out at its end.  The default priors assume
// normalised intensities: raw scanner ones, 100 or 1000 times larger, leave
// many individuals in the null class and make more calls wrong; ones far
// smaller make many calls wrong.  Each cohort's file is its own export, so
// each is checked on its own, and the cohorts against each other: the model
// the cohorts share fits them badly when one is on another scale, and on
// data of a rare allele it can miscall a whole SNP of the other cohort.
// Points at x = y = 0, which some exports write for a failed sample, are
// fitted as intensities at the origin, and most of them are called
// heterozygous; they are left out of every figure.  docs/warnings.md gives the
// measurements behind each threshold.
#include "intensity_checks.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "data.h"
#include "input.h"
#include "messages.h"

namespace {

// Counts of positive values on a log scale, 500 bins per decade from 1e-300
// to 1e152 (beyond the largest intensity read, 1e150), fine enough that two
// cohorts' figures compare to within a bin's 0.46%.  Two bins below take
// the values of 0 and below and the positive ones below 1e-300, whose
// figures are said in words: a two-digit rounding of such a value would
// underflow.  The highest bin takes every value from 1e152 on, infinities
// included, so that no value is cast to a bin number out of range.
class log_histogram {
 public:
  static constexpr int bins_per_decade = 500;
  static constexpr int not_positive_bin = 0;
  static constexpr int below_printable_bin = 1;

  log_histogram() : counts_(first_decade_bin + decades * bins_per_decade + 1, 0) {}

  void clear() { std::fill(counts_.begin(), counts_.end(), 0); }

  void add(double v) { ++counts_[bin_of(v)]; }

  // The bin that holds the value of `rank` (from 0) in ascending order, of
  // a rank below the number of values counted.
  int bin_of_rank(size_t rank) const {
    size_t below = 0;
    int bin = 0;
    while (below + counts_[bin] <= rank) below += counts_[bin++];
    return bin;
  }

  // The geometric middle of `bin`, one of the decades' bins or the highest.
  static double middle(int bin) {
    return std::pow(
        10.0, lowest_decade +
                  (static_cast<double>(bin - first_decade_bin) + 0.5) / bins_per_decade);
  }

 private:
  static constexpr int lowest_decade = -300;
  static constexpr int decades = 452;
  static constexpr int first_decade_bin = 2;

  int bin_of(double v) const {
    if (!(v > 0)) return not_positive_bin;
    const double decade = std::log10(v);
    if (decade < lowest_decade) return below_printable_bin;
    if (decade >= lowest_decade + decades) return static_cast<int>(counts_.size()) - 1;
    return first_decade_bin +
           static_cast<int>((decade - lowest_decade) * bins_per_decade);
  }

  std::vector<size_t> counts_;
};

// A cohort's median larger intensity from which its intensities count as
// raw: normalised ones have a median of about 1, raw ones 100 or 1000 times
// that, and 10 lies between them on a log scale.
const double raw_scale_median = 10;

// A cohort's median larger intensity below which its intensities count as
// far below the normalised scale, or as mostly failed samples: a tenth of
// the normalised median, as the raw threshold is ten times it.
const double low_scale_median = 0.1;

// The 90th percentile of a cohort's larger intensity from which a median
// below the low threshold is taken for failed samples rather than for a low
// scale: three times that threshold.  Intensities scaled down as a whole
// take their 90th percentile down with their median, which they keep within
// a small factor of it; samples that failed near the origin pull the median
// down and leave the 90th percentile of the others where it was.
const double failed_samples_upper = 0.3;

// How far apart, in bins of the histogram, the lowest and the highest
// compared cohort's 90th percentile may lie before the cohorts count as
// being on different scales: 48 bins, a factor of 10^(48/500) = 1.247.  A
// percentile lies within its bin, so a difference of d bins means a ratio
// of 10^((d - 1)/500) to 10^((d + 1)/500): ratios below 10^(47/500) = 1.242
// never warn and ratios from 10^(49/500) = 1.253 always do.  The 90th
// percentile rather than the median, as failed samples near the origin pull
// a cohort's median down but hardly move its 90th percentile.
const int cohort_scale_bins = 48;

// The fewest points (other than those at x = y = 0) of a cohort whose 90th
// percentile is compared with the others': on fewer, which of its few
// points lands at the percentile (a heterozygote or a homozygote) moves it
// by more than the threshold above.
const size_t fewest_compared_points = 125;

// The fewest SNPs of a run whose cohorts' 90th percentiles are compared: on
// fewer, the percentile follows the genotype mix of those SNPs rather than
// the scale, and cohorts on one scale but of different allele frequencies
// read apart, as in the re-fit of one SNP.  From 12 SNPs on, such cohorts
// no longer read apart, while cohorts three times apart still do.  Mixes
// that differ alike on every SNP, as a cohort homozygous throughout for the
// brighter allele against one for the dimmer, read apart on any number of
// SNPs.  docs/warnings.md gives the measurements.
const size_t fewest_compared_snps = 12;

// What a warning asks of points that are failed samples.
const char* const failed_samples_remedy =
    "write NaN for their x and y to leave them out of the fit";

// v, above 0, rounded to two significant digits.
double two_significant_digits(double v) {
  const double unit = std::pow(10.0, std::floor(std::log10(v)) - 1);
  return std::round(v / unit) * unit;
}

// The largest figure of two significant digits below `threshold`, itself
// one: 0.099 below 0.1, 0.29 below 0.3, 9.9 below 10.
double figure_below(double threshold) {
  const double unit = std::pow(10.0, std::floor(std::log10(threshold * (1 - 1e-9))) - 1);
  return (std::ceil(threshold / unit - 1e-6) - 1) * unit;
}

// v, a figure of two significant digits from 1e-300 to 1e153, with both
// digits (1.0, 0.089) and without an exponent from 1e-5 to 1e15 (0.0088, 88,
// 890, 8900).  Any other value (none is passed) is written as the stream
// writes it, so that no infinity or NaN is cast to a number of digits.
std::string figure_text(double v) {
  std::ostringstream text;
  if (!(v > 0 && v < HUGE_VAL)) {
    text << v;
    return text.str();
  }
  // The rounding to two digits may leave 0.1 a hair below itself.
  const int magnitude = static_cast<int>(std::floor(std::log10(v) + 1e-9));
  if (magnitude < 1 && magnitude >= -5)
    text << std::fixed << std::setprecision(1 - magnitude);
  else
    text.precision(std::min(std::max(magnitude + 1, 2), 15));
  text << v;
  return text.str();
}

// Whether a figure of a cohort in `bin` is a number to print, to rescale
// and to divide by: not one of 0 or less, nor one below 1e-300.
bool printable_bin(int bin) { return bin > log_histogram::below_printable_bin; }

// A figure of a cohort in a printable bin, given to within 0.23% as the
// middle of its bin, then rounded to two significant digits.
double bin_figure(int bin) { return two_significant_digits(log_histogram::middle(bin)); }

// "about 89", "0 or less" or "above 0 but below 1e-300".  A figure said
// beside a threshold is given on the side of it where the exact counts put
// the value, at least `at_least` and below `below`: the middle of a bin, or
// its rounding, may lie across the threshold (a median of 0.0999 would read
// 0.10 beside a threshold of 0.1, and reads 0.099).
std::string bin_figure_text(int bin, double at_least = 0, double below = HUGE_VAL) {
  if (bin == log_histogram::not_positive_bin) return "0 or less";
  if (!printable_bin(bin)) return "above 0 but below 1e-300";
  double figure = bin_figure(bin);
  if (figure < at_least) figure = at_least;
  if (figure >= below) figure = figure_below(below);
  return "about " + figure_text(figure);
}

// The ratio of two values `bins` (0 or more) bins apart, 10^(bins / 500),
// to three significant digits (1.25, 12.5, 125, 1250) and with an exponent
// from 1e15 on (1.25e+15).  It is built from its decimal exponent and
// mantissa, so that the widest ratio of the histogram, 10^452, is written
// too.  Three digits, as the factor of cohorts at the threshold, 1.247, is
// to read 1.25, not a two-digit 1.2 below it.
std::string ratio_text(int bins) {
  const double decades = static_cast<double>(bins) / log_histogram::bins_per_decade;
  int exponent = static_cast<int>(std::floor(decades));
  double mantissa = std::round(std::pow(10.0, decades - exponent) * 100) / 100;
  if (mantissa >= 10) {
    mantissa /= 10;
    ++exponent;
  }
  std::ostringstream text;
  text << std::fixed;
  if (exponent >= 15)
    text << std::setprecision(2) << mantissa << "e+" << exponent;
  else
    text << std::setprecision(std::max(2 - exponent, 0))
         << mantissa * std::pow(10.0, exponent);
  return text.str();
}

// What one cohort's points tell of its scale.
struct cohort_scale {
  size_t points = 0;     // present points
  size_t no_signal = 0;  // of them, those at x = y = 0
  // Of the others, those whose larger intensity lies below the raw, the
  // failed samples' and the low threshold: counted exactly, as a value near a
  // threshold may fall in the bin on its other side.
  size_t below_raw = 0, below_low = 0, below_failed_samples_upper = 0;
  // The bins of the median (the lower middle value of an even count) and of
  // the 90th percentile of the larger intensity of the others.
  int median_bin = 0, upper_bin = 0;

  size_t signal_points() const { return points - no_signal; }
  // The rank (from 0) in ascending order of the value at `percent` of the
  // points with a signal, rounded down; 0 when there is none.
  size_t rank_at(size_t percent) const {
    return signal_points() == 0 ? 0 : (signal_points() - 1) * percent / 100;
  }
  size_t median_rank() const { return rank_at(50); }
  size_t upper_rank() const { return rank_at(90); }
  // A value of rank r (from 0) is below a threshold when more than r values
  // lie below it; with no value, none is.
  bool low_median() const { return below_low > median_rank(); }
  bool raw_median() const { return signal_points() > 0 && below_raw <= median_rank(); }
  // Half of the points or more near the origin, the others on the
  // normalised scale.
  bool failed_samples() const {
    return low_median() && below_failed_samples_upper <= upper_rank();
  }
  // Whether the 90th percentile tells the cohort's scale: from enough
  // points, and not from a cohort of mostly failed samples, whose 90th
  // percentile lies among or just above them.
  bool compared() const {
    return signal_points() >= fewest_compared_points && !failed_samples();
  }
};

// The scale of the points of cohort c at every SNP of `snps`, in one pass
// with a few comparisons and a logarithm (the histogram's) per point, counted
// in `larger_intensities`, which is cleared first: one histogram serves every
// cohort in turn, however many there are.
cohort_scale scale_of(const std::vector<snp>& snps, size_t c,
                      log_histogram& larger_intensities) {
  cohort_scale scale;
  larger_intensities.clear();
  for (const snp& s : snps) {
    if (c >= s.points.size()) continue;
    for (const xy& p : s.points[c]) {
      const double x = p[0], y = p[1];
      if (std::isnan(x) || std::isnan(y)) continue;
      ++scale.points;
      if (x == 0 && y == 0) {
        ++scale.no_signal;
        continue;
      }
      const double larger = std::max(x, y);
      larger_intensities.add(larger);
      if (larger >= raw_scale_median) continue;
      ++scale.below_raw;
      if (larger >= failed_samples_upper) continue;
      ++scale.below_failed_samples_upper;
      if (larger < low_scale_median) ++scale.below_low;
    }
  }
  if (scale.signal_points() > 0) {
    scale.median_bin = larger_intensities.bin_of_rank(scale.median_rank());
    scale.upper_bin = larger_intensities.bin_of_rank(scale.upper_rank());
  }
  return scale;
}

}  // namespace

std::vector<std::string> intensity_warnings(const data& d) {
  std::vector<std::string> warnings;
  const std::vector<std::string>& files = d.intensity_files;

  // Each cohort's file as read_data judged it by all of its SNP lines read.
  for (int c : d.no_allele_cohorts)
    warnings.push_back(
        "intensity file " + quoted(files[c]) +
        " names no allele on any SNP line read (each allele field is 0 or a number "
        "other than the allele codes 1 to 4): a file with three key columns rather "
        "than five (SNP_ID, rs, position, allele1, allele2) would have its first "
        "sample's x and y read as the alleles and every later sample shifted by one; " +
        three_key_columns_remedy);

  std::vector<cohort_scale> cohorts;
  {
    log_histogram larger_intensities;
    for (size_t c = 0; c < files.size(); ++c)
      cohorts.push_back(scale_of(d.snps, c, larger_intensities));
  }

  const std::string about_the_priors =
      "; the default priors assume normalised intensities of roughly 0 to 2";
  const std::string larger_intensity = "of the points' larger intensity, max(x, y),";
  size_t points = 0, no_signal = 0, compared_cohorts = 0;
  // The compared cohorts of the lowest and the highest 90th percentile.
  int lowest = -1, highest = -1;
  for (size_t c = 0; c < cohorts.size(); ++c) {
    const cohort_scale& scale = cohorts[c];
    points += scale.points;
    no_signal += scale.no_signal;
    if (scale.signal_points() == 0) continue;
    // The median said beside the raw or the low threshold, on its side.
    const std::string median =
        "the median " + larger_intensity + " in intensity file " + quoted(files[c]) +
        " is " +
        bin_figure_text(scale.median_bin, scale.raw_median() ? raw_scale_median : 0,
                        scale.low_median() ? low_scale_median : HUGE_VAL) +
        (scale.no_signal > 0 ? " (the points at x = y = 0 left out)" : "");
    if (scale.raw_median())
      warnings.push_back(median + ": the intensities may not be normalised" +
                         about_the_priors);
    else if (scale.failed_samples())
      warnings.push_back(median + ", but its 90th percentile is " +
                         bin_figure_text(scale.upper_bin, failed_samples_upper) +
                         ": half of the points or more lie near the origin, far "
                         "below the others, as those of failed samples do; if they "
                         "are failed samples, " +
                         failed_samples_remedy);
    else if (scale.low_median())
      warnings.push_back(
          median +
          ": the intensities may lie far below the normalised scale, or most of the "
          "samples may have failed near the origin" +
          about_the_priors + "; if the points near the origin are failed samples, " +
          failed_samples_remedy + ", else normalise the intensities before the run" +
          (printable_bin(scale.median_bin)
               ? ", for example by scaling x and y so that this median is about 1"
               : ""));
    if (!scale.compared()) continue;
    ++compared_cohorts;
    if (lowest < 0 || scale.upper_bin < cohorts[lowest].upper_bin)
      lowest = static_cast<int>(c);
    if (highest < 0 || scale.upper_bin > cohorts[highest].upper_bin)
      highest = static_cast<int>(c);
  }
  if (lowest >= 0 && d.snps.size() >= fewest_compared_snps &&
      cohorts[highest].upper_bin - cohorts[lowest].upper_bin >= cohort_scale_bins) {
    // The factor of the two percentiles as measured, from their bins rather
    // than from the two-digit figures given, whose rounding may move their
    // ratio by a tenth, so that cohorts warned of never read less than the
    // threshold apart; and a scaling to follow: none when the lower is no
    // number.
    const int low_bin = cohorts[lowest].upper_bin, high_bin = cohorts[highest].upper_bin;
    const bool low_printable = printable_bin(low_bin);
    const std::string factor =
        low_printable ? " by a factor of about " + ratio_text(high_bin - low_bin) : "";
    // The lowest cohort with a low median may be mostly failed samples
    // rather than on a low scale, as its own warning says: rescaling them
    // would hide their calls.
    const std::string failed_samples_first =
        cohorts[lowest].low_median() ? "if the points of " + quoted(files[lowest]) +
                                           " near the origin are failed samples, " +
                                           failed_samples_remedy + ", else "
                                     : "";
    warnings.push_back(
        "the 90th percentile " + larger_intensity + " is " + bin_figure_text(low_bin) +
        " in intensity file " + quoted(files[lowest]) + " and " +
        bin_figure_text(high_bin) + " in " + quoted(files[highest]) +
        (compared_cohorts > 2 ? " (the lowest and the highest of " +
                                    std::to_string(compared_cohorts) + " cohorts)"
                              : "") +
        ": the cohorts' intensities differ in scale" + factor +
        ", and the model the cohorts share assumes them normalised alike; " +
        failed_samples_first + "normalise every cohort's file the same way" +
        (low_printable ? ", for example by scaling each so that its 90th percentile is "
                         "about 1"
                       : ""));
  }

  if (no_signal > 0)
    warnings.push_back(std::to_string(no_signal) + " of " + std::to_string(points) +
                       (points == 1 ? " point read " : " points read ") +
                       (no_signal == 1 ? "has" : "have") +
                       " x = y = 0: they are fitted as intensities; if they mark "
                       "failed samples, " +
                       failed_samples_remedy);
  return warnings;
}
