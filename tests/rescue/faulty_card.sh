#!/bin/bash
# An nbdkit sh plugin: the card image $FAULTY_IMAGE, with sectors (from 1)
# that always fail ($FAULTY_BAD) and sectors that fail their first N reads
# ($FAULTY_FLAKY, "sector:N ..."; counts kept in $FAULTY_STATE).
case "$1" in
  get_size) stat -c %s "$FAULTY_IMAGE" ;;
  can_write|can_trim|can_zero|can_flush|can_fua|can_extents) exit 3 ;;
  thread_model) echo serialize_all_requests ;;
  pread)
    count=$3 offset=$4
    first=$((offset / 512 + 1)) last=$(((offset + count - 1) / 512 + 1))
    for bad in $FAULTY_BAD; do
      if ((bad >= first && bad <= last)); then echo "EIO sector $bad is bad" >&2; exit 1; fi
    done
    for flaky in $FAULTY_FLAKY; do
      sector=${flaky%:*} times=${flaky#*:}
      if ((sector >= first && sector <= last)); then
        read -r n 2>/dev/null <"$FAULTY_STATE/$sector" || n=0
        if ((n < times)); then
          echo $((n + 1)) >"$FAULTY_STATE/$sector"
          echo "EIO sector $sector fails $times times" >&2; exit 1
        fi
      fi
    done
    exec dd if="$FAULTY_IMAGE" skip="$offset" count="$count" iflag=skip_bytes,count_bytes status=none ;;
  *) exit 2 ;;
esac
