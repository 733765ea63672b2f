# Bar chart of bench/compare: median wall time per tree and tool, log scale (cloc is two orders of
# magnitude slower), each bar labelled with its ratio to mirrel-count.
# gnuplot -e "data='compare.dat'; out='compare.png'; subtitle='CPU, date'" bench/chart.gp
set terminal pngcairo size 960,540 font "DejaVu Sans,11"
set output out
set title "Counting lines of real source trees, warm cache (median wall time, lower is better)\n".subtitle font ",11"
stats data using 2 nooutput
set xrange [-0.55:STATS_records - 0.45]
set style data histogram
set style histogram cluster gap 1
set style fill solid 0.85 border -1
set boxwidth 0.9
set logscale y
set format y "%g s"
set ylabel "seconds (log scale)"
set yrange [0.005:2000]
set grid ytics
set key top center horizontal maxcols 4
label(t, base) = sprintf("%.1f×", t / base)
plot data using 2:xtic(1) title "mirrel-count" lc rgb "#2a7f62", \
     "" using 3 title "find | xargs wc -l" lc rgb "#6b8fc7", \
     "" using 4 title "cloc" lc rgb "#d08c3a", \
     "" using 5 title "sloccount" lc rgb "#b55d5d", \
     "" using ($0 - 0.3):($2 * 1.25):("1×") with labels font ",9" notitle, \
     "" using ($0 - 0.1):($3 * 1.25):(label($3, $2)) with labels font ",9" notitle, \
     "" using ($0 + 0.1):($4 * 1.25):(label($4, $2)) with labels font ",9" notitle, \
     "" using ($0 + 0.3):($5 * 1.25):(label($5, $2)) with labels font ",9" notitle
