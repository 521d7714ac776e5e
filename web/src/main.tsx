import { render } from 'preact';
import { App } from './app';
import { routeFor } from './routes';
import { loadView } from './views';
import './style.css';

// the view's code is fetched while the shell asks for the settings it needs
const first = routeFor(location.pathname);
if (first) loadView(first.path);

render(<App />, document.getElementById('app')!);
