// The checks of the intensities read, made once the input is read and
// before the fit.
#ifndef VELMAR_INTENSITY_CHECKS_H
#define VELMAR_INTENSITY_CHECKS_H

#include <string>
#include <vector>

class data;

// The warnings, each without "velmar++: warning: ", about the input read
// into `d` (the cohorts whose files name no allele, as read_data found them,
// and the points of every SNP and cohort, each cohort named by its intensity
// file; a missing point is none), in this order, each only when it holds:
// - per cohort of d.no_allele_cohorts, in cohort order (one warning each):
//   its file names no allele on any SNP line read: a file of three key
//   columns would be read so, with its first sample's x and y as the alleles
//   and every later sample shifted by one (its remedy, two allele columns
//   with their two header names, is three_key_columns_remedy of input.h);
// - per cohort, in cohort order, one of: its intensities seem to be on a raw
//   scanner scale rather than the normalised one the priors assume, as the
//   median of the larger intensity, max(x, y), of its points other than
//   those at x = y = 0 is 10 or more; half of its points or more seem to be
//   failed samples near the origin, as that median is below 0.1 while the
//   90th percentile is 0.3 or more; or its intensities seem far below the
//   normalised scale, or its samples nearly all failed, as that median is
//   below 0.1 and the 90th percentile below 0.3;
// - the lowest and the highest 90th percentile of the compared cohorts lie
//   48 bins or more apart, a factor of about 1.25 (one of 0 or less is in
//   the lowest): the model the cohorts share assumes them normalised alike.
//   A cohort is compared when it has 125 points or more other than those at
//   x = y = 0, and is not taken for mostly failed samples (above); cohorts
//   are compared only in a run of 12 SNPs or more (d.snps), as on fewer the
//   90th percentile follows the SNPs' genotype mix rather than the scale.
//   The factor said is the ratio of the two percentiles' bins, to three
//   significant digits (1.25 at the threshold), none when the lower is no
//   number;
// - the number of points at x = y = 0, of all cohorts, which some exports
//   write for a failed sample: they are fitted as intensities, unlike the
//   missing ones.
// A median or percentile is given to within 0.23% (the middle of its bin, of
// 500 per decade), rounded to two significant digits, so the points need no
// copy however many there are; one said beside a threshold is kept on the
// side of it where its exact count puts it (a median below 0.1 reads 0.099
// at most); one of 0 or less, or below 1e-300, is said in words and asks for
// no scaling.  The reader leaves finite values of at most 1e150 in
// magnitude; any larger one, infinities included, counts in the highest bin.
std::vector<std::string> intensity_warnings(const data& d);

#endif
