# Sourced by the build scripts: how many compile jobs fit the machine.
#
#   morlith_build_jobs   prints the number of compile jobs: one per core, but
#                        no more than one per MORLITH_MB_PER_JOB (default 2048)
#                        of the memory available now, and at least one.
#
# A compile of the framework's largest files takes up to 1.2 GB, under
# AddressSanitizer up to 2.6 GB, and most others far less; the kernel's
# out-of-memory killer ends a build that asks for more than the machine has.
morlith_build_jobs() {
    local per_job_mb="${MORLITH_MB_PER_JOB:-2048}" available_mb jobs cores
    available_mb="$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)"
    cores="$(nproc)"
    jobs=$(( ${available_mb:-0} / per_job_mb ))
    (( jobs > cores )) && jobs=$cores
    (( jobs < 1 )) && jobs=1
    echo "$jobs"
}
