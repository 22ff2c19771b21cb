# Bash completion for panelhost: its commands, each command's options, and
# file names where an option or argument takes a file.
# Installed as share/bash-completion/completions/panelhost.

_panelhost()
{
    local cur prev words cword
    _init_completion || return

    local global_options="--modules --data --settings --fps --wind --units --vario --help"
    local live_options="--audio-vario --no-audio-vario --vario-volume --vario-sink --vario-no-sink-tone --stall"
    local feed_options="--fgfs --fgfs-in --nmea --xplane --condor --condor-version --condor-udp --gpsd --serve --nmea-out"
    local run_options="--waypoints --home --task --script --out --force --window --speed $feed_options $live_options"
    local window_options="--panel --script --exit-after-script $feed_options $live_options"
    local script_options="$feed_options $live_options"

    case $prev in
        --modules|--data|--out)
            _filedir -d
            return ;;
        --settings|--script|--panel)
            _filedir
            return ;;
        --waypoints)
            _filedir '@(dat|DAT|cup|CUP)'
            return ;;
        --units)
            COMPREPLY=($(compgen -W "metric nautical imperial" -- "$cur"))
            return ;;
        --vario)
            COMPREPLY=($(compgen -W "te plain" -- "$cur"))
            return ;;
        --fps|--wind|--home|--task|--speed|--vario-volume|--vario-sink|--stall|--fgfs|--fgfs-in|--nmea|--xplane|--condor|--condor-version|--condor-udp|--gpsd|--serve|--nmea-out)
            return ;;
    esac

    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            run|window|script) command=${words[i]}; break ;;
        esac
    done

    case $command in
        run)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "$run_options $global_options" -- "$cur"))
            else
                _filedir '@(igc|IGC)'
            fi ;;
        window)
            COMPREPLY=($(compgen -W "$window_options $global_options" -- "$cur")) ;;
        script)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "$script_options $global_options" -- "$cur"))
            else
                _filedir
            fi ;;
        *)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "$global_options" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "run window script" -- "$cur"))
            fi ;;
    esac
}
complete -F _panelhost panelhost
