# shellcheck shell=bash
# Sourced: whether the shipped 32-bit build can run on this machine.
# scripts/setup.sh finds out once and keeps the answer in build/host-32bit
# ("yes", or "no: " and the reason). OVK_NO_32BIT=1 takes the 64-bit-only path
# whatever the answer, to try that path on a machine that runs 32-bit code.
ovk_host32_file="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/host-32bit"

# Prints why the 32-bit build does not run here; prints nothing when it does.
ovk_no32_reason() {
  if [ -n "${OVK_NO_32BIT:-}" ]; then
    echo "switched off by OVK_NO_32BIT"
    return
  fi
  local answer
  answer=$(cat "$ovk_host32_file" 2>/dev/null) || answer="no: not known yet (scripts/setup.sh has not run)"
  [ "$answer" = yes ] || echo "${answer#no: }"
}
