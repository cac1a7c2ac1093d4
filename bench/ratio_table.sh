# Sourced by the benchmarks: prints the lines of bench/interleave.py as a
# table, each median also over the median of one side.
#   ratio_table RESULT BASE NAME=LABEL ...
# BASE names the side the ratios are taken against; each NAME=LABEL gives the
# text a side is shown under (a side without one is shown by its name).
ratio_table() {
  local result=$1 base_name=$2
  shift 2
  local -A labels=()
  local pair
  for pair in "$@"; do labels[${pair%%=*}]=${pair#*=}; done
  local base
  base=$(awk -v b="$base_name" '$1 == b {print $2}' <<<"$result")
  printf '%-34s %10s %10s %10s %9s\n' command median_s min_s max_s "/$base_name"
  local name median min max
  while read -r name median min max _; do
    printf '%-34s %10.4f %10.4f %10.4f %9.2f\n' "${labels[$name]:-$name}" "$median" "$min" "$max" \
      "$(awk -v m="$median" -v b="$base" 'BEGIN {print m / b}')"
  done <<<"$result"
}
