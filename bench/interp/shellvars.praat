# The loop of shellvars.qor: 1,000,000 iterations of x = i * 2 + 1.
x = 0
for i from 0 to 999999
  x = i * 2 + 1
endfor
writeInfoLine: "shell variables done: x = ", x
