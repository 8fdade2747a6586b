# Sourced by wine-session and wine-run (POSIX sh). As root, the script runs itself again without
# the two capabilities that let root read and search every file, and without them in the bounding
# set, so that nothing it starts (Xvfb, the wineserver, which opens files for its clients, Wine's
# services and the test programs) gets them back: file permissions then hold for the tests as for
# any user. Everything the tests touch is root's own, so the owner's permissions still apply.
# Where the capabilities cannot be dropped (no CAP_SETPCAP, as in some containers) it runs as it
# is, and a test that needs an unreadable file says why it skips.
owner_caps() { sed -n "s/^$1:[[:space:]]*//p" /proc/self/status; }
# CAP_DAC_OVERRIDE is bit 1, CAP_DAC_READ_SEARCH bit 2, CAP_SETPCAP bit 8.
if [ "$(id -u)" -eq 0 ] && [ $((0x$(owner_caps CapBnd) & 6)) -ne 0 ] &&
  [ $((0x$(owner_caps CapEff) & 256)) -ne 0 ] && command -v setpriv >/dev/null; then
  exec setpriv --bounding-set=-dac_override,-dac_read_search \
    --inh-caps=-dac_override,-dac_read_search -- "$0" "$@"
fi
