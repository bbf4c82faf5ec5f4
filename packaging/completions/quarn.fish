# fish completion for quarn
complete -c quarn -f
complete -c quarn -s h -l help -d 'Show the help and exit'
complete -c quarn -s v -l version -d 'Show the version and exit'
complete -c quarn -l minimized -d 'Start in the notification area'
complete -c quarn -s p -l print -d 'Write the date line and the time line and exit'
complete -c quarn -s f -l follow -d 'Write the text again each time it changes'
complete -c quarn -l json -d 'Write JSON for status bars'
complete -c quarn -s c -l calendar -d 'Show a season as a grid of five-day weeks'
complete -c quarn -l format -x -d 'Write one line built from FORMAT and exit'
complete -c quarn -l zone -x -a '(seq -12 12)' -d 'Hours ahead of UTC'
complete -c quarn -l bug-compatible -d 'Number the weekdays one place later'
complete -c quarn -l date -x -d 'Another day, YYYY-MM-DD'
complete -c quarn -l time -x -d 'Another local time of day, HH:MM:SS'
